// The JavaScript side of the catalogue benchmarks, on the same generated files:
//   node compare.js DATA_DIR      (with playlist-parser installed where node finds it)
// Prints the warm time of playlist-parser's M3U.parse on playlist.m3u and of JSON.parse alone on
// streams.json (the step every JavaScript player pays before building any item), and the CPU
// time of each, so that a loaded machine can be compared fairly.
const fs = require('fs');
const path = require('path');

function measure(name, run, rounds = 5) {
  run(); // warm-up
  let best = Infinity;
  let bestCpu = Infinity;
  for (let i = 0; i < rounds; i++) {
    const cpu = process.cpuUsage();
    const start = process.hrtime.bigint();
    run();
    const wall = Number(process.hrtime.bigint() - start) / 1e6;
    const used = process.cpuUsage(cpu);
    best = Math.min(best, wall);
    bestCpu = Math.min(bestCpu, (used.user + used.system) / 1000);
  }
  console.log(`${name}: best ${best.toFixed(1)} ms wall, ${bestCpu.toFixed(1)} ms cpu`);
}

const dir = process.argv[2];
const playlist = fs.readFileSync(path.join(dir, 'playlist.m3u'), 'utf8');
const streams = fs.readFileSync(path.join(dir, 'streams.json'), 'utf8');
const { M3U } = require('playlist-parser');
let entries = 0;
measure('playlist-parser M3U.parse', () => { entries = M3U.parse(playlist).length; });
console.log(`  entries: ${entries}`);
let objects = 0;
measure('JSON.parse of the stream list', () => { objects = JSON.parse(streams).length; });
console.log(`  objects: ${objects}`);
