// One parse by a JavaScript parser from the npm registry, as a whole process, so that it can be
// compared with orvo-cli on the same file:
//   node peers.js PARSER FILE
// PARSER: iptv-playlist (@iptv/playlist), iptv-playlist-parser, playlist-parser, iptv-xmltv
// (@iptv/xmltv), epg-parser, json (JSON.parse alone, the floor of any JavaScript Xtream client).
// The packages are looked up in NODE_PATH (bench/compare/run installs them into a cache folder).
// Prints the number of entries read, so the caller can see that every parser did the whole job.
const fs = require('fs');

const [parser, file] = process.argv.slice(2);
const text = fs.readFileSync(file, 'utf8');

const parsers = {
  'iptv-playlist': () => {
    const { parseM3U } = require('@iptv/playlist');
    return parseM3U(text).channels.length;
  },
  'iptv-playlist-parser': () => require('iptv-playlist-parser').parse(text).items.length,
  'playlist-parser': () => require('playlist-parser').M3U.parse(text).length,
  'iptv-xmltv': () => require('@iptv/xmltv').parseXmltv(text).programmes.length,
  'epg-parser': () => require('epg-parser').parse(text).programs.length,
  json: () => JSON.parse(text).length,
};

if (!parsers[parser]) {
  console.error(`peers.js: unknown parser ${parser}`);
  process.exit(2);
}
console.log(parsers[parser]());
