// The same guide read by JavaScript parsers from the npm registry, for comparison with
// bench_guide. Install them outside the repository, then point NPM_GUIDE_DIR at that folder:
//   mkdir -p /tmp/npm-guide && cd /tmp/npm-guide && npm init -y && npm install @iptv/xmltv@1.0.1 saxes@6.0.0 epg-parser@0.5.0
//   NPM_GUIDE_DIR=/tmp/npm-guide node compare_npm.mjs guide-800x48.xml [parser] [runs]
// parser: iptv (parse, then the 24-hour window and the sort), saxes (a bare pass that only
// reads titles and times), epg (epg-parser). Prints the median time of the runs after a warm-up.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { performance } from 'node:perf_hooks';

const require = createRequire((process.env.NPM_GUIDE_DIR ?? '.') + '/');
const [file, which = 'all', runsText = '5'] = process.argv.slice(2);
const runs = Number(runsText);
const now = Date.UTC(2025, 0, 1, 12, 0, 0);
const dayAfter = now + 86400 * 1000;

function xmltvMillis(text) {
  const m = /^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})(?:\s*([+-])(\d{2})(\d{2}))?/.exec(text ?? '');
  if (!m) return null;
  const utc = Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]);
  const offset = m[7] ? (m[7] === '-' ? -1 : 1) * (+m[8] * 60 + +m[9]) : 0;
  return utc - offset * 60000;
}

const parsers = {
  iptv(text) {
    const { parseXmltv } = require('@iptv/xmltv');
    const guide = parseXmltv(text);
    const names = new Map();
    for (const channel of guide.channels ?? [])
      names.set(channel.id, channel.displayName?.[0]?._value ?? channel.id);
    const kept = [];
    for (const p of guide.programmes ?? []) {
      const start = p.start?.getTime?.();
      const stop = p.stop?.getTime?.();
      if (start == null || stop == null || stop < now || start > dayAfter) continue;
      kept.push({ channelName: names.get(p.channel) ?? p.channel ?? '', title: p.title?.[0]?._value ?? 'Programa',
                  description: p.desc?.[0]?._value ?? '', start, stop });
    }
    kept.sort((a, b) => (a.channelName < b.channelName ? -1 : a.channelName > b.channelName ? 1 : a.start - b.start));
    return kept.length;
  },
  saxes(text) {
    const { SaxesParser } = require('saxes');
    const parser = new SaxesParser();
    let count = 0;
    let inTitle = false;
    let title = '';
    parser.on('opentag', (node) => {
      if (node.name === 'programme') {
        xmltvMillis(node.attributes.start);
        xmltvMillis(node.attributes.stop);
        ++count;
      } else if (node.name === 'title') {
        inTitle = true;
        title = '';
      }
    });
    parser.on('text', (t) => { if (inTitle) title += t; });
    parser.on('closetag', (node) => { if (node.name === 'title') inTitle = false; });
    parser.write(text).close();
    return count;
  },
  epg(text) {
    const parser = require('epg-parser');
    return parser.parse(text).programs.length;
  },
};

const text = readFileSync(file, 'utf8');
for (const name of which === 'all' ? Object.keys(parsers) : [which]) {
  const parse = parsers[name];
  let result = parse(text); // warm-up
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const begin = performance.now();
    result = parse(text);
    times.push(performance.now() - begin);
  }
  times.sort((a, b) => a - b);
  const rss = process.memoryUsage().rss;
  console.log(`${name}: median ${times[Math.floor(times.length / 2)].toFixed(0)} ms over ${runs} runs, result ${result}, rss ${(rss / 1048576).toFixed(0)} MiB`);
}
