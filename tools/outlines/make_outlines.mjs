// Builds DEROV's outline tables (coasts, borders, painted land, Italian call
// areas) from Natural Earth data (npm world-atlas) as strings of the map
// drawing language, and writes them as C++ tables into deduz/.
//
// Usage: node make_outlines.mjs MODULES_DIR OUT_DIR
//   MODULES_DIR  a node_modules folder holding world-atlas and topojson-client
//   OUT_DIR      the deduz/ folder of the repository
//
// Every table hangs off one start point given in window coordinates; all
// later moves are pixels at drawing scale 1 ("S4"), so the program draws them
// at any window position and, at scale 2, twice as large. The generator
// rasterises the strings exactly as the program does (one pixel per step,
// 4-connected fill that stops at the blue border), and places a paint command
// in every piece of land that any reachable view of the map shows, so no
// visible land stays unpainted when the view is moved or zoomed.
import fs from 'node:fs';
import path from 'node:path';
import {createRequire} from 'node:module';

const [modulesDir, outDir] = process.argv.slice(2);
if (!modulesDir || !outDir) {
  console.error('usage: node make_outlines.mjs MODULES_DIR OUT_DIR');
  process.exit(2);
}
const require = createRequire(path.join(path.resolve(modulesDir), 'x.js'));
const topojson = require('topojson-client');
const atlasVersion = require('world-atlas/package.json').version;
const atlas = name => JSON.parse(fs.readFileSync(require.resolve(`world-atlas/${name}.json`), 'utf8'));

// --- Window to pixel mapping, as the program's framebuffer does it ---------

function mapper(win, vp) {
  const [wx1, wy1, wx2, wy2] = win;
  const [vx1, vy1, vx2, vy2] = vp;
  return (x, y) => [Math.floor(vx1 + (x - wx1) * (vx2 - vx1) / (wx2 - wx1) + 0.5),
                    Math.floor(vy1 + (y - wy1) * (vy2 - vy1) / (wy2 - wy1) + 0.5)];
}

// A map: its projection to window units, the reference view (scale 1) and the
// start point of its tables. offset(lon, lat) gives integer pixel offsets
// from the start pixel at drawing scale 1.
function makeMap({proj, win, vp, start, views}) {
  const toPix = mapper(win, vp);
  const s = toPix(start[0], start[1]);
  const fx = (vp[2] - vp[0]) / (win[2] - win[0]);
  const fy = (vp[3] - vp[1]) / (win[3] - win[1]);
  return {
    proj, start, views,
    offset(lon, lat) {
      const [x, y] = proj(lon, lat);
      const p = toPix(x, y);
      return [p[0] - s[0], p[1] - s[1]];
    },
    // Float offsets, for the scanline masks.
    offsetF(lon, lat) {
      const [x, y] = proj(lon, lat);
      return [(vp[0] + (x - win[0]) * fx) - s[0], (vp[1] + (y - win[1]) * fy) - s[1]];
    },
    // Inverse of offsetF (for centroids).
    lonLat(ox, oy) {
      const x = (ox + s[0] - vp[0]) / fx + win[0];
      const y = (oy + s[1] - vp[1]) / fy + win[1];
      return proj.inverse(x, y);
    },
  };
}

// The visible pixel range of a view, in offsets at scale 1: the window
// (x1,y1)-(x2,y2) on viewport vp, strings drawn at `scale` pixels per unit.
function viewClip(start, win, vp, scale) {
  const s = mapper(win, vp)(start[0], start[1]);
  return [Math.ceil((vp[0] - s[0]) / scale), Math.ceil((vp[1] - s[1]) / scale),
          Math.floor((vp[2] - s[0]) / scale), Math.floor((vp[3] - s[1]) / scale)];
}

const worldProj = (lon, lat) => [32 + 1.6 * (lon + 180), 14 + 1.7 * (90 - lat)];
worldProj.inverse = (x, y) => [(x - 32) / 1.6 - 180, 90 - (y - 14) / 1.7];
const squaresProj = (lon, lat) => [128 + 6.4 * (lon + 180), 70 + 7 * (90 - lat)];
squaresProj.inverse = (x, y) => [(x - 128) / 6.4 - 180, 90 - (y - 70) / 7];
// Italy: 72 units per square (2 degrees of longitude), 46 per degree of
// latitude; 6 E on x = 1, 40 N on y = 323.
const italyProj = (lon, lat) => [36 * lon - 215, 2163 - 46 * lat];
italyProj.inverse = (x, y) => [(x + 215) / 36, (2163 - y) / 46];

const WORLD_VP = [1, 16, 638, 338];
const WORLD_WIN = [1, 1, 638, 342];
const world = makeMap({
  proj: worldProj, win: WORLD_WIN, vp: WORLD_VP, start: [32, 16],
  views: () => [viewClip([32, 16], WORLD_WIN, WORLD_VP, 1)],
});

const SQ_VP = [16, 17, 622, 358];
const squares = makeMap({
  proj: squaresProj, win: [1152, 210, 1758, 583], vp: SQ_VP, start: [128, 70],
  views() {
    const out = [];
    // Every window the squares screen can reach: moves of one field from the
    // normal and the zoomed start windows, within the screen's limits.
    for (const [w, h, scale, x0, y0] of [[606, 373, 1, 1152, 210], [303, 186.5, 2, 1152, 280]]) {
      const xs = new Set(), ys = new Set();
      for (let x1 = x0; ; x1 -= 128) { xs.add(x1); if (!(x1 > 128)) break; }
      for (let x1 = x0; ; x1 += 128) { xs.add(x1); if (!(x1 + w < 2304)) break; }
      for (let y1 = y0; ; y1 -= 70) { ys.add(y1); if (!(y1 > 70)) break; }
      for (let y1 = y0; ; y1 += 70) { ys.add(y1); if (!(y1 + h < 1265)) break; }
      for (const x1 of xs) for (const y1 of ys)
        out.push(viewClip([128, 70], [x1, y1, x1 + w, y1 + h], SQ_VP, scale));
    }
    return out;
  },
});

const IT_VP = [1, 1, 460, 459];
const italy = makeMap({
  proj: italyProj, win: [1, 1, 460, 480], vp: IT_VP, start: [1, 1],
  views() {
    const out = [viewClip([1, 1], [1, 1, 460, 480], IT_VP, 1)];
    const xs = [], ys = [];
    for (let x1 = 1; ; x1 += 72) { xs.push(x1); if (!(x1 + 229 < 387)) break; }
    for (let y1 = 1; ; y1 += 46) { ys.push(y1); if (!(y1 + 239 < 433)) break; }
    for (const x1 of xs) for (const y1 of ys)
      out.push(viewClip([1, 1], [x1, y1, x1 + 229, y1 + 239], IT_VP, 2));
    return out;
  },
});

// --- Geometry from the atlas --------------------------------------------------

function decodeArcs(topo) {
  const [sx, sy] = topo.transform.scale;
  const [tx, ty] = topo.transform.translate;
  return topo.arcs.map(arc => {
    let x = 0, y = 0;
    return arc.map(([dx, dy]) => { x += dx; y += dy; return [x * sx + tx, y * sy + ty]; });
  });
}

// Splits a polyline where it jumps across the antimeridian (the atlas has
// rings that step from +180 to -180); the map edges close those rings.
function splitAtAntimeridian(pts) {
  const parts = [[pts[0]]];
  for (let i = 1; i < pts.length; i++) {
    const [x0, y0] = pts[i - 1], [x1, y1] = pts[i];
    if (Math.abs(x1 - x0) > 180) {
      // Both sides run on to the edge, at the latitude of the crossing.
      const edge = x0 > 0 ? 180 : -180;
      const x1u = x1 + (x0 > 0 ? 360 : -360);
      const yc = x1u === x0 ? y0 : y0 + (y1 - y0) * (edge - x0) / (x1u - x0);
      parts[parts.length - 1].push([edge, yc]);
      parts.push([[-edge, yc]]);
    }
    parts[parts.length - 1].push(pts[i]);
  }
  return parts;
}

// The meridians of 180 W and 180 E and the south pole line, on which land
// cut by the map edge ends (the map frame is drawn over them).
const MAP_EDGES = [[[-180, -90], [-180, 90]], [[180, -90], [180, 90]], [[-180, -90], [180, -90]]];

// Arc indices used by a geometry collection (each arc once).
function arcsOf(object) {
  const used = new Set();
  const walk = a => { if (typeof a === 'number') used.add(a < 0 ? ~a : a); else a.forEach(walk); };
  for (const g of object.geometries) if (g.arcs) walk(g.arcs);
  return [...used].sort((a, b) => a - b);
}

// Cuts a polyline to the parts inside box [lon1, lat1, lon2, lat2], keeping
// one point beyond each cut so the lines run past the box edge.
function clipLine(pts, box) {
  const inside = ([x, y]) => x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
  const parts = [];
  let cur = null;
  for (let i = 0; i < pts.length; i++) {
    if (inside(pts[i])) {
      if (!cur) { cur = []; if (i > 0) cur.push(pts[i - 1]); }
      cur.push(pts[i]);
    } else if (cur) {
      cur.push(pts[i]);
      parts.push(cur);
      cur = null;
    }
  }
  if (cur) parts.push(cur);
  return parts;
}

function polygonsOf(geom) {
  if (!geom) return [];
  if (geom.type === 'Polygon') return [geom.coordinates];
  if (geom.type === 'MultiPolygon') return geom.coordinates;
  return [];
}

// --- Raster ----------------------------------------------------------------------

const DIRS = {'0,-1': 'u', '0,1': 'd', '-1,0': 'l', '1,0': 'r', '1,-1': 'e', '1,1': 'f', '-1,1': 'g', '-1,-1': 'h'};

// Integer pixel chain (8-connected) through the offsets of a lon/lat polyline.
function chainOf(map, pts) {
  const out = [];
  for (const [lon, lat] of pts) {
    const [x, y] = map.offset(lon, lat);
    if (out.length === 0) { out.push([x, y]); continue; }
    const [x0, y0] = out[out.length - 1];
    const dx = x - x0, dy = y - y0, n = Math.max(Math.abs(dx), Math.abs(dy));
    for (let i = 1; i <= n; i++) out.push([x0 + Math.round(dx * i / n), y0 + Math.round(dy * i / n)]);
  }
  return out;
}

class Raster {
  constructor(x0, y0, x1, y1) {
    this.x0 = x0; this.y0 = y0; this.w = x1 - x0 + 1; this.h = y1 - y0 + 1;
    this.border = new Uint8Array(this.w * this.h);
    this.cls = new Int32Array(this.w * this.h);  // class under each pixel (masks)
  }
  idx(x, y) { return (y - this.y0) * this.w + (x - this.x0); }
  has(x, y) { return x >= this.x0 && y >= this.y0 && x < this.x0 + this.w && y < this.y0 + this.h; }
  mark(chains) { for (const c of chains) for (const [x, y] of c) if (this.has(x, y)) this.border[this.idx(x, y)] = 1; }
  // Even-odd scanline fill of rings (float offsets) with class id.
  fillRings(rings, id) {
    let ymin = Infinity, ymax = -Infinity;
    for (const r of rings) for (const [, y] of r) { ymin = Math.min(ymin, y); ymax = Math.max(ymax, y); }
    const ya = Math.max(this.y0, Math.ceil(ymin)), yb = Math.min(this.y0 + this.h - 1, Math.floor(ymax));
    for (let y = ya; y <= yb; y++) {
      const xs = [];
      for (const r of rings)
        for (let i = 0, j = r.length - 1; i < r.length; j = i++) {
          const [xi, yi] = r[i], [xj, yj] = r[j];
          if ((yi > y) !== (yj > y)) xs.push(xi + (y - yi) * (xj - xi) / (yj - yi));
        }
      xs.sort((a, b) => a - b);
      for (let k = 0; k + 1 < xs.length; k += 2) {
        const xa = Math.max(this.x0, Math.ceil(xs[k])), xb = Math.min(this.x0 + this.w - 1, Math.ceil(xs[k + 1]) - 1);
        for (let x = xa; x <= xb; x++) this.cls[this.idx(x, y)] = id;
      }
    }
  }
  // 4-connected components of non-border pixels; majority class of each.
  // Sets comp (component of each pixel, -1 on borders) and info.
  components() {
    const {w, h, border, cls} = this;
    const comp = new Int32Array(w * h).fill(-1);
    const info = [];
    const stack = new Int32Array(w * h);
    for (let start = 0; start < comp.length; start++) {
      if (border[start] || comp[start] >= 0) continue;
      const id = info.length;
      const votes = new Map();
      let n = 0, sx = 0, sy = 0, sp = 0;
      stack[sp++] = start; comp[start] = id;
      while (sp > 0) {
        const p = stack[--sp];
        const x = p % w, y = (p - x) / w;
        n++; sx += x; sy += y;
        votes.set(cls[p], (votes.get(cls[p]) || 0) + 1);
        for (const q of [x > 0 ? p - 1 : -1, x + 1 < w ? p + 1 : -1, y > 0 ? p - w : -1, y + 1 < h ? p + w : -1])
          if (q >= 0 && !border[q] && comp[q] < 0) { comp[q] = id; stack[sp++] = q; }
      }
      let best = 0, bestN = -1;
      for (const [c, k] of votes) if (k > bestN) { best = c; bestN = k; }
      info.push({size: n, cls: best, cx: sx / n + this.x0, cy: sy / n + this.y0});
    }
    this.comp = comp;
    this.info = info;
    return info;
  }
}

// Seeds for every piece of painted land visible in any view. colourOf(comp)
// gives the paint colour of a component (0: not painted). Returns [[x, y, colour]].
function placeSeeds(raster, colourOf, views, minPiece) {
  const seeds = [];
  const seedAt = new Map();  // pixel index -> true
  const seen = new Int32Array(raster.w * raster.h).fill(-1);
  const stack = new Int32Array(raster.w * raster.h);
  views.forEach((v, vi) => {
    const xa = Math.max(v[0], raster.x0), ya = Math.max(v[1], raster.y0);
    const xb = Math.min(v[2], raster.x0 + raster.w - 1), yb = Math.min(v[3], raster.y0 + raster.h - 1);
    for (let y = ya; y <= yb; y++)
      for (let x = xa; x <= xb; x++) {
        const p0 = raster.idx(x, y);
        if (raster.border[p0] || seen[p0] === vi) continue;
        const colour = colourOf(raster.comp[p0]);
        let sp = 0, n = 0, hasSeed = false, best = p0, bestScore = -1;
        stack[sp++] = p0; seen[p0] = vi;
        while (sp > 0) {
          const p = stack[--sp];
          n++;
          if (seedAt.has(p)) hasSeed = true;
          const px = p % raster.w + raster.x0, py = (p - (p % raster.w)) / raster.w + raster.y0;
          // Prefer a seed away from the edges of the view.
          const score = Math.min(px - xa, xb - px, py - ya, yb - py);
          if (score > bestScore) { bestScore = score; best = p; }
          const tryPush = (qx, qy) => {
            if (qx < xa || qx > xb || qy < ya || qy > yb) return;
            const q = raster.idx(qx, qy);
            if (!raster.border[q] && seen[q] !== vi) { seen[q] = vi; stack[sp++] = q; }
          };
          tryPush(px - 1, py); tryPush(px + 1, py); tryPush(px, py - 1); tryPush(px, py + 1);
        }
        if (colour && !hasSeed && n >= minPiece) {
          seedAt.set(best, true);
          seeds.push([best % raster.w + raster.x0, Math.floor(best / raster.w) + raster.y0, colour]);
        }
      }
  });
  return seeds;
}

// Drops the pixels at both ends of a chain that lie on unpainted ground
// (sea), so a dividing line starts and ends on the coast.
function trimChain(raster, chain, keep) {
  const ok = ([x, y]) => raster.has(x, y) && (raster.border[raster.idx(x, y)] || keep(raster.comp[raster.idx(x, y)]));
  let a = 0, b = chain.length - 1;
  while (a <= b && !ok(chain[a])) a++;
  while (b >= a && !ok(chain[b])) b--;
  return chain.slice(a, b + 1);
}

// --- Encoding ------------------------------------------------------------------

function runs(chain) {
  let s = '';
  let i = 1;
  while (i < chain.length) {
    const d = DIRS[`${chain[i][0] - chain[i - 1][0]},${chain[i][1] - chain[i - 1][1]}`];
    if (!d) throw new Error('chain is not 8-connected');
    let n = 1;
    while (i + n < chain.length &&
           DIRS[`${chain[i + n][0] - chain[i + n - 1][0]},${chain[i + n][1] - chain[i + n - 1][1]}`] === d) n++;
    s += n === 1 ? d : d + n;
    i += n;
  }
  return s;
}

function blindMove(from, to) {
  const dx = to[0] - from[0], dy = to[1] - from[1];
  let s = '';
  if (dx) s += (dx > 0 ? 'br' : 'bl') + Math.abs(dx);
  if (dy) s += (dy > 0 ? 'bd' : 'bu') + Math.abs(dy);
  return s;
}

// Orders chains greedily by the nearest free end (a chain may be drawn
// backwards: same pixels), and returns the commands.
function encodeChains(chains) {
  const left = chains.filter(c => c.length > 0).map(c => c);
  const cmds = [];
  let at = [0, 0];
  const done = new Array(left.length).fill(false);
  for (let k = 0; k < left.length; k++) {
    let best = -1, bestD = Infinity, rev = false;
    for (let i = 0; i < left.length; i++) {
      if (done[i]) continue;
      const c = left[i];
      const d1 = Math.abs(c[0][0] - at[0]) + Math.abs(c[0][1] - at[1]);
      const d2 = Math.abs(c[c.length - 1][0] - at[0]) + Math.abs(c[c.length - 1][1] - at[1]);
      if (d1 < bestD) { bestD = d1; best = i; rev = false; }
      if (d2 < bestD) { bestD = d2; best = i; rev = true; }
      if (bestD === 0) break;
    }
    done[best] = true;
    const c = rev ? [...left[best]].reverse() : left[best];
    const mv = blindMove(at, c[0]);
    if (mv) cmds.push(mv);
    if (c.length === 1) cmds.push('r0');  // a lone pixel
    else cmds.push(...splitRuns(runs(c)));
    at = c[c.length - 1];
  }
  return {cmds, at};
}

function splitRuns(s) { return s.match(/[a-z]\d*/g) || []; }

function encodeSeeds(seeds, at) {
  const cmds = [];
  const left = [...seeds];
  while (left.length) {
    let bi = 0, bd = Infinity;
    left.forEach((s, i) => { const d = Math.abs(s[0] - at[0]) + Math.abs(s[1] - at[1]); if (d < bd) { bd = d; bi = i; } });
    const [s] = left.splice(bi, 1);
    const mv = blindMove(at, s);
    if (mv) cmds.push(mv);
    cmds.push(`p${s[2]},1`);
    at = [s[0], s[1]];
  }
  return {cmds, at};
}

// Packs commands into strings of at most `width` characters.
function pack(cmds, width = 200) {
  const out = [];
  let cur = '';
  for (const c of cmds) {
    if (cur.length + c.length > width && cur) { out.push(cur); cur = ''; }
    cur += c;
  }
  if (cur) out.push(cur);
  return out;
}

function writeTable(file, name, comment, start, strings) {
  const esc = s => s.replace(/\\/g, '\\\\').replace(/"/g, '\\"');
  let total = 0;
  let body = `  {${start[0]}, ${start[1]}, nullptr},\n`;
  for (const s of strings) { body += `  {0, 0, "${esc(s)}"},\n`; total += s.length; }
  const text = `// Generated by tools/outlines/make_outlines.mjs from Natural Earth data
// (npm world-atlas ${atlasVersion}); do not edit. ${comment}
// ${strings.length} strings, ${total} characters.
#include "deduz/outline.h"

namespace {
const OutlineStep kSteps[] = {
${body}};
}  // namespace

const OutlineTable& ${name}() {
  static const OutlineTable table{kSteps, sizeof kSteps / sizeof kSteps[0]};
  return table;
}
`;
  fs.writeFileSync(path.join(outDir, file), text);
  console.log(`${file}: ${strings.length} strings, ${total} characters`);
}

// --- Tables -----------------------------------------------------------------------

function bounds(chains, margin) {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const c of chains) for (const [x, y] of c) { x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y); }
  return [x0 - margin, y0 - margin, x1 + margin, y1 + margin];
}

function fillPolygons(raster, map, features, idOf) {
  for (const f of features)
    for (const poly of polygonsOf(f.geometry)) {
      const id = idOf(f, poly);
      if (id) raster.fillRings(poly.map(r => r.map(([lon, lat]) => map.offsetF(lon, lat))), id);
    }
}

// Continent of a land piece from its centroid: the colour of the world map.
function continentColour(lon, lat) {
  if (lat < -58) return 7;                                   // Antarctica
  if (lon > -60 && lon < -20 && lat > 58) return 11;        // Greenland
  if (lon < -168 && lat > 60) return 10;                     // Chukotka (Asia)
  if (lon < -150 && lat < 30) return 2;                      // Hawaii (Oceania)
  if (lon < -25) return lat > 7.5 ? 12 : 13;                 // North / South America
  if (lon > 130 && lat < 0) return 2;                        // Oceania
  if (lon > 160 || (lon > 120 && lat < -10)) return 2;
  if (lat < 37.5 && lon < 52 && !(lat > 34.5 && lon > 11) && !(lon > 32.5 && lat > 29.5)) return 6;  // Africa
  if (lon < 45 && lat > 34.5) return 14;                     // Europe
  if (lon < 66 && lat > 70) return 14;
  return 10;                                                 // Asia
}

// Lines that part the continents where land runs on (lat, lon pairs).
const CONTINENT_DIVIDERS = [
  [[69.5, 66.0], [67.0, 65.5], [64.0, 59.5], [60.0, 59.5], [56.0, 58.8], [52.0, 58.5], [51.5, 55.0], [50.5, 53.0], [48.5, 51.5], [47.5, 51.0], [46.0, 50.0]],  // Urals, Ural river
  [[43.5, 48.5], [43.6, 46.0], [43.3, 44.0], [43.5, 41.5], [44.2, 39.0], [45.5, 37.0]],  // Caucasus
  [[41.6, 29.4], [41.0, 29.0], [40.6, 27.5], [40.0, 26.0]],  // Bosporus, Dardanelles
  [[32.0, 32.3], [31.0, 32.35], [30.0, 32.55], [29.5, 32.6]],  // Suez
  [[9.8, -77.4], [8.7, -77.4], [7.9, -77.6], [7.2, -77.9], [6.5, -78.2]],  // Panama / Colombia
];

function buildWorld() {
  const topo = atlas('land-110m');
  const arcs = decodeArcs(topo);
  const coast = [...arcsOf(topo.objects.land).flatMap(i => splitAtAntimeridian(arcs[i])), ...MAP_EDGES]
    .map(l => chainOf(world, l));
  const landFeat = topojson.feature(topo, topo.objects.land).features;
  const r = new Raster(...bounds(coast, 4));
  r.mark(coast);
  fillPolygons(r, world, landFeat, () => 1);
  r.components();
  const dividers = CONTINENT_DIVIDERS.map(line =>
    trimChain(r, chainOf(world, line.map(([lat, lon]) => [lon, lat])), c => r.info[c].cls === 1));
  r.mark(dividers);
  r.components();
  const colour = c => {
    const k = r.info[c];
    if (k.cls !== 1) return 0;
    const [lon, lat] = world.lonLat(k.cx, k.cy);
    return continentColour(lon, lat);
  };
  const seeds = placeSeeds(r, colour, world.views(), 3);
  const {cmds, at} = encodeChains([...coast, ...dividers]);
  const s = encodeSeeds(seeds, at);
  writeTable('world_data.cpp', 'world_outline', 'World map: coasts, continent lines, continents painted.',
             world.start, pack(['c1', ...cmds, ...s.cmds]));
}

function buildSquares() {
  const topo = atlas('countries-50m');
  const arcs = decodeArcs(topo);
  const lines = [...arcsOf(topo.objects.countries).flatMap(i => splitAtAntimeridian(arcs[i])), ...MAP_EDGES]
    .map(l => chainOf(squares, l));
  const feats = topojson.feature(topo, topo.objects.countries).features;
  const r = new Raster(...bounds(lines, 4));
  r.mark(lines);
  fillPolygons(r, squares, feats, () => 1);
  r.components();
  const seeds = placeSeeds(r, c => (r.info[c].cls === 1 ? 14 : 0), squares.views(), 3);
  const {cmds} = encodeChains(lines);
  writeTable('mappa1_data.cpp', 'squares_outline_1', 'Squares map, part 1: coasts and borders.',
             squares.start, pack(['c1', ...cmds]));
  const s = encodeSeeds(seeds, [0, 0]);
  writeTable('mappa2_data.cpp', 'squares_outline_2', 'Squares map, part 2: land painted.',
             squares.start, pack(s.cmds));
}

// Borders between the Italian call areas (lat, lon pairs); lines meet at
// shared points and run out to the coast or to the national border.
const J1 = [44.64, 9.22], J2 = [45.0, 11.40], J3 = [44.36, 9.70], J4 = [43.77, 12.10], J5 = [43.58, 12.15], J6 = [41.70, 13.95];
const CALL_AREA_LINES = [
  [[46.20, 8.72], [46.09, 8.71], [45.73, 8.63], [45.55, 8.70], [45.40, 8.78], [45.32, 8.55], [45.12, 8.45], [45.05, 8.58], [45.05, 8.85], [44.90, 8.95], [44.75, 9.10], J1],  // I1 | I2
  [J1, [44.85, 9.30], [45.02, 9.42], [45.08, 9.60], [45.13, 10.0], [45.0, 10.40], [44.92, 10.65], [44.97, 11.0], J2],  // I2 | I4
  [J2, [45.10, 11.25], [45.25, 10.90], [45.44, 10.69], [45.70, 10.72], [45.85, 10.75], [46.0, 10.55], [46.20, 10.50], [46.40, 10.40], [46.53, 10.45], [46.65, 10.45]],  // I2 | I3
  [J2, [44.95, 11.70], [44.95, 12.0], [44.85, 12.25], [44.80, 12.42], [44.78, 12.60]],  // I4 | I3
  [J1, [44.55, 9.40], [44.45, 9.55], J3],  // I1 | I4
  [J3, [44.25, 9.80], [44.18, 9.92], [44.10, 10.0], [44.03, 10.05], [43.98, 10.02]],  // I1 | I5
  [J3, [44.40, 9.95], [44.30, 10.20], [44.15, 10.60], [44.12, 11.0], [44.07, 11.28], [44.0, 11.60], [43.88, 11.80], J4],  // I4 | I5
  [J4, [43.85, 12.30], [43.93, 12.45], [43.97, 12.73], [44.02, 12.80]],  // I4 | I6
  [J4, J5],  // I5 | I6
  [J5, [43.35, 12.05], [43.10, 11.95], [42.85, 11.92], [42.75, 11.80], [42.60, 11.65], [42.45, 11.55], [42.38, 11.45], [42.34, 11.40]],  // I5 | I0
  [J5, [43.40, 12.45], [43.20, 12.75], [42.95, 13.0], [42.75, 13.25], [42.55, 13.15], [42.30, 13.20], [42.05, 13.35], [41.85, 13.60], J6],  // I6 | I0
  [J6, [41.60, 14.0], [41.45, 13.95], [41.35, 13.85], [41.25, 13.77], [41.19, 13.75]],  // I0 | I8
  [J6, [41.80, 14.20], [41.90, 14.45], [42.06, 14.77], [42.10, 14.82]],  // I6 | I8
  [[41.96, 15.34], [41.92, 15.28], [41.70, 15.05], [41.45, 15.05], [41.20, 15.25], [41.05, 15.50], [40.90, 15.55], [40.65, 15.55], [40.40, 15.65], [40.20, 15.62], [40.06, 15.64], [40.02, 15.62]],  // I8 | I7
  [[39.90, 15.74], [39.92, 15.78], [39.95, 16.10], [40.00, 16.35], [40.11, 16.62], [40.14, 16.68]],  // I8 | I7 (Calabria)
];
// Call areas: label, colour, places inside them (lat, lon); the first place
// carries the label.
const CALL_AREAS = [
  ['I1', 10, [[45.0, 7.75], [44.30, 8.40], [45.73, 7.35]]],
  ['I2', 11, [[45.55, 9.65], [46.20, 9.90]]],
  ['I3', 13, [[45.65, 11.95], [46.45, 11.35], [46.10, 13.0]]],
  ['I4', 12, [[44.55, 11.15], [44.85, 10.0]]],
  ['I5', 9, [[43.35, 11.10], [43.85, 10.50]]],
  ['I6', 2, [[43.35, 13.15], [42.25, 13.85]]],
  ['I0', 7, [[42.05, 12.75], [42.95, 12.50]]],
  ['I8', 13, [[41.00, 14.70], [39.05, 16.45], [41.60, 14.45]]],
  ['I7', 11, [[41.00, 16.40], [40.55, 16.0], [40.35, 17.90]]],
  ['IS0', 12, [[40.05, 9.00]]],
  ['IT9', 10, [[37.55, 14.10]]],
];
const ITALY_BOX = [4.5, 35.0, 20.5, 48.5];  // lon1, lat1, lon2, lat2 covered by the data
const ITALY_ID = '380';

function buildItaly() {
  const topo = atlas('countries-10m');
  const arcs = decodeArcs(topo);
  const lines = [];
  for (const i of arcsOf(topo.objects.countries))
    for (const part of clipLine(arcs[i], ITALY_BOX)) lines.push(chainOf(italy, part));
  const feats = topojson.feature(topo, topo.objects.countries).features;
  const r = new Raster(...bounds([[italy.offset(ITALY_BOX[0], ITALY_BOX[3]), italy.offset(ITALY_BOX[2], ITALY_BOX[1])]], 2));
  r.mark(lines);
  fillPolygons(r, italy, feats, f => (f.id === ITALY_ID ? 14 : 8));
  r.components();
  const views = italy.views();
  const seeds = placeSeeds(r, c => r.info[c].cls, views, 3);
  {
    const {cmds, at} = encodeChains(lines);
    const s = encodeSeeds(seeds, at);
    writeTable('italy_data.cpp', 'italy_outline', 'Italy: coasts and borders, Italy painted yellow, other land grey.',
               italy.start, pack(['c1', ...cmds, ...s.cmds]));
  }

  // Call areas over the same raster: lines, paints, labels.
  const italyComp = c => r.info[c].cls === 14;
  const areaLines = CALL_AREA_LINES.map(l => trimChain(r, chainOf(italy, l.map(([la, lo]) => [lo, la])), italyComp));
  r.mark(areaLines);
  r.components();
  const areaOfComp = new Map();
  CALL_AREAS.forEach(([label, colour, places], ai) => {
    for (const [lat, lon] of places) {
      const [x, y] = italy.offset(lon, lat);
      const c = r.comp[r.idx(x, y)];
      if (c < 0 || r.info[c].cls !== 14) throw new Error(`call area ${label}: place ${lat},${lon} not on Italian land`);
      if (areaOfComp.has(c) && areaOfComp.get(c) !== ai)
        throw new Error(`call areas ${CALL_AREAS[areaOfComp.get(c)][0]} and ${label} are not parted`);
      areaOfComp.set(c, ai);
    }
  });
  const colourOf = c => {
    if (c < 0 || r.info[c].cls !== 14) return 0;
    if (!areaOfComp.has(c)) {  // an island: the area of the nearest place
      const [lon, lat] = italy.lonLat(r.info[c].cx, r.info[c].cy);
      let best = 0, bd = Infinity;
      CALL_AREAS.forEach(([, , places], ai) => places.forEach(([la, lo]) => {
        const d = (la - lat) ** 2 + ((lo - lon) * Math.cos(lat * Math.PI / 180)) ** 2;
        if (d < bd) { bd = d; best = ai; }
      }));
      areaOfComp.set(c, best);
    }
    return CALL_AREAS[areaOfComp.get(c)][1];
  };
  const areaSeeds = placeSeeds(r, colourOf, views, 3);
  const {cmds, at} = encodeChains(areaLines);
  const s = encodeSeeds(areaSeeds, at);
  // Labels: small glyphs in black, from the first place of each area.
  const glyph = ch => SMALL_GLYPHS[ch];
  const labels = ['c0'];
  let pos = s.at;
  for (const [label, , places] of CALL_AREAS) {
    const [x, y] = italy.offset(places[0][1], places[0][0]);
    const to = [x - Math.round(label.length * 5 / 2), y + 2];
    labels.push(blindMove(pos, to) + [...label].map(glyph).join(''));
    pos = advance(to, label);
  }
  writeTable('callarea_data.cpp', 'call_area_outline', 'Italian call areas: borders, areas painted, labels.',
             italy.start, pack(['c1', ...cmds, ...s.cmds, ...labels]));
}

// Small glyphs of the program's glyph table used by the labels (letters
// advance 5 units, digits 4).
const SMALL_GLYPHS = {
  I: 'br1r2bl1u4bl1r2bd4br2', S: 'r3u2l3u2r3bd4br2', T: 'bu4r3bl2d4br4',
  0: 'r2u4l2d4br4', 1: 'br1u4bd4br3', 2: 'bu4r2d2l2d2r2br2', 3: 'r2u4l2bd2r2bd2br2', 4: 'bu4d2r2u2d4br2',
  5: 'r2u2l2u2r2bd4br2', 6: 'bu4br2l2d4r2u2l2bd2br4', 7: 'bu4r2d4br2', 8: 'r2u4l2d4bu2r2bd2br2', 9: 'r2u4l2d2r2bd2br2',
};
function advance(at, label) {
  let x = at[0];
  for (const ch of label) x += /\d/.test(ch) ? 4 : 5;
  return [x, at[1]];
}

buildWorld();
buildSquares();
buildItaly();
