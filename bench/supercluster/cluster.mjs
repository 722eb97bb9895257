// The clustering benchmark's baseline: loads the points into supercluster and answers
// getClusters for each view, as the native pass does for the same views.
// Usage: node cluster.mjs POINTS.bin VIEWS.json ROUNDS
//   POINTS.bin: little-endian float64 pairs (longitude, latitude)
//   VIEWS.json: [{"zoom": z, "bbox": [west, south, east, north]}, ...]
// Prints one JSON line: median milliseconds of the load and of each query, the cluster
// counts, and the resident memory the first load and queries added (kB).
import { readFileSync } from 'node:fs';
import Supercluster from 'supercluster';

const [pointsPath, viewsPath, roundsText] = process.argv.slice(2);
const raw = readFileSync(pointsPath);
const coords = new Float64Array(raw.buffer, raw.byteOffset, raw.byteLength / 8);
const views = JSON.parse(readFileSync(viewsPath, 'utf8'));
const rounds = Math.max(1, Number(roundsText) || 1);

const features = [];
for (let i = 0; i < coords.length; i += 2) {
  features.push({
    type: 'Feature',
    properties: { id: i / 2 },
    geometry: { type: 'Point', coordinates: [coords[i], coords[i + 1]] },
  });
}

function run() {
  const started = performance.now();
  const index = new Supercluster({ maxZoom: 17, extent: 256, radius: 60 }).load(features);
  const loadMs = performance.now() - started;
  const queryMs = [];
  const counts = [];
  for (const view of views) {
    const begin = performance.now();
    counts.push(index.getClusters(view.bbox, view.zoom).length);
    queryMs.push(performance.now() - begin);
  }
  return { loadMs, queryMs, counts };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const baseKB = process.memoryUsage().rss / 1024;
const first = run();
const addedKB = process.resourceUsage().maxRSS - baseKB;
const results = [];
for (let round = 0; round < rounds; ++round) results.push(run());
console.log(JSON.stringify({
  loadMs: median(results.map((r) => r.loadMs)),
  queryMs: views.map((_, i) => median(results.map((r) => r.queryMs[i]))),
  counts: first.counts,
  addedKB,
}));
