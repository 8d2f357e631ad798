// The web build beside the native build, in one run on this machine, in rounds that take turns
// (which side goes first alternates), so both meet the same load of a shared machine:
//   work     the game's own work of a frame (engine frame and frame building, no GL) over the
//            same frames of the same play (level 6, seed 38) at its 960-ball and 2,880-ball
//            stretches: the page's part=work beside the native BM_GameFrameWork
//   draw     the play's frame at the level's start and at the 2,880-ball crowd, drawn beside the
//            same canvas drawing only the sky and the track, in the browser's software
//            rasteriser and natively (llvmpipe): the page's part=draw beside BM_GameDraw; the
//            draw calls and the fragments shaded per canvas pixel
// and the time to the game's first frame on an emulated 4G network (9 Mbit/s down, 170 ms round
// trip) with the CPU slowed 4x, as `make serve` sends the files and as they are; and the page's
// download sizes. Run by `make bench-web` after `make web`; prints Markdown tables and each goal
// with its median and "met" or "not met".
//   node bench.mjs [work] [draw] [loading] [sizes]     only those parts (all when none is named)
// CROWDHOP_BENCH_ROUNDS (5) sets the rounds; CROWDHOP_BENCH_PAGE and CROWDHOP_NATIVE_BENCH point
// at another build's page folder and benchmark program (to hold a build against an earlier one).
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, phone } from "./browser.mjs";
import { startServer } from "./serve.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const benchPage = process.env.CROWDHOP_BENCH_PAGE || join(root, "build", "web-cmake", "bench-page");
const site = join(root, "build", "web");
const nativeBench = process.env.CROWDHOP_NATIVE_BENCH || join(root, "build", "release", "crowdhop_bench");
const ROUNDS = Math.max(1, Number(process.env.CROWDHOP_BENCH_ROUNDS || 5));
// The play's frames whose drawing is measured (bench/game_play.hpp): the level's start, the
// 960-ball crowd on the track and the 2,880-ball crowd at the finish.
const DRAWN = [{ frame: 120, what: "level start (crowd 1)" },
               { frame: 1260, what: "960 balls on the track" },
               { frame: 1600, what: "2,880 balls at the finish" }];
const parts = process.argv.slice(2);
const wanted = (part) => parts.length === 0 || parts.includes(part);

// The network and CPU of a mid-range phone on 4G, through the browser's DevTools protocol.
const FOUR_G = { offline: false, latency: 170, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 };
const CPU_SLOWDOWN = 4;
const LOAD_RUNS = 5;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fixed = (x, digits = 2) => Number(x).toFixed(digits);

function goal(what, value, op, bound) {
  const met = op === "<=" ? value <= bound : value >= bound;
  console.log(`${what.padEnd(64)} ${fixed(value).padStart(8)}  (goal ${op} ${bound}): ${met ? "met" : "not met"}`);
}

// One load of the benchmark page; what it publishes in crowdhop.bench.
async function webRound(browser, server, query) {
  const ctx = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
  const page = await ctx.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/?${query}`);
  await page.waitForFunction(() => window.crowdhop && window.crowdhop.bench, null, { timeout: 600000 });
  const r = await page.evaluate(() => window.crowdhop.bench);
  const isolated = await page.evaluate(() => window.crossOriginIsolated);
  await ctx.close();
  if (r.error) throw new Error(`bench page ${query}: ${r.error}`);
  if (!isolated) throw new Error("the bench page is not cross-origin isolated: its clock counts in 0.1 ms");
  return r;
}

// One run of the native benchmarks that `filter` names, once each: name -> counters.
function nativeRound(filter) {
  const dir = mkdtempSync(join(tmpdir(), "crowdhop-bench-"));
  const out = join(dir, "native.json");
  try {
    // Its own report and the machine's description stay out of the tables (a failure says why).
    execFileSync(nativeBench, [`--benchmark_filter=${filter}`, `--benchmark_out=${out}`,
                               "--benchmark_out_format=json"], { stdio: ["ignore", "ignore", "pipe"] });
    const json = JSON.parse(readFileSync(out, "utf8"));
    const runs = {};
    for (const b of json.benchmarks) {
      if (b.error_occurred) throw new Error(`${b.name}: ${b.error_message}`);
      runs[b.run_name] = b;
    }
    return runs;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Rounds of a web measurement and a native one, taking turns, the side that goes first
// alternating.
async function inTurn(web, native) {
  const rounds = [];
  for (let i = 0; i < ROUNDS; ++i) {
    const r = {};
    if (i % 2 === 0) { r.web = await web(); r.native = native(); }
    else { r.native = native(); r.web = await web(); }
    rounds.push(r);
  }
  return rounds;
}

async function work() {
  const server = await startServer(benchPage, { isolated: true });
  const browser = await launch();
  const rounds = await inTurn(
    async () => {
      const r = await webRound(browser, server, "part=work");
      return Object.fromEntries(r.windows.map((w) => [w.crowd, { frame: median(w.msPerFrame),
                                                                 building: median(w.buildingMs) }]));
    },
    () => {
      const b = Object.values(nativeRound("^BM_GameFrameWork/"))[0];
      return { 960: { frame: b.ms_per_frame_960, building: b.building_ms_960 },
               2880: { frame: b.ms_per_frame_2880, building: b.building_ms_2880 } };
    });
  await browser.close();
  server.close();

  console.log(`The game's own work of a frame (engine frame and frame building, no GL), ms per frame; ` +
              `level 6 seed 38 played by the bot, the same frames on both sides; medians of ${ROUNDS} rounds ` +
              "taking turns, each the median of samples of 30 or 60 frames:");
  console.log("");
  console.log("| crowd | web build | native build | web / native (median of the rounds' ratios) | range of the rounds' ratios | " +
              "frame building alone: web / native | the rest (engine frame, rules): web / native |");
  console.log("|---|---|---|---|---|---|---|");
  const ratios = {};
  for (const crowd of [960, 2880]) {
    const rs = rounds.map((r) => r.web[crowd].frame / r.native[crowd].frame);
    ratios[crowd] = median(rs);
    const of = (side, part) => median(rounds.map((r) => r[side][crowd][part]));
    const rest = (side) => median(rounds.map((r) => r[side][crowd].frame - r[side][crowd].building));
    console.log(`| ${crowd.toLocaleString("en")} | ${fixed(of("web", "frame"), 3)} | ${fixed(of("native", "frame"), 3)} | ` +
                `${fixed(ratios[crowd])}x | ${fixed(Math.min(...rs))}-${fixed(Math.max(...rs))} | ` +
                `${fixed(of("web", "building"), 3)} / ${fixed(of("native", "building"), 3)} = ` +
                `${fixed(of("web", "building") / of("native", "building"))}x | ` +
                `${fixed(rest("web"), 3)} / ${fixed(rest("native"), 3)} = ${fixed(rest("web") / rest("native"))}x |`);
  }
  console.log("");
  goal("web game work / native, 960 balls", ratios[960], "<=", 1.5);
  goal("web game work / native, 2,880 balls", ratios[2880], "<=", 1.5);
  console.log("");
}

async function draw() {
  const server = await startServer(benchPage, { isolated: true });
  const browser = await launch();
  const rows = [];
  for (const d of DRAWN) {
    const rounds = await inTurn(
      () => webRound(browser, server, `part=draw&frame=${d.frame}`),
      () => Object.values(nativeRound(`^BM_GameDraw/${d.frame}/`))[0]);
    rows.push({ ...d, rounds });
  }
  await browser.close();
  server.close();

  console.log(`The game's frame beside the same canvas drawing only the sky and the track (540x960); ms per ` +
              `frame, picture waited for; medians of ${ROUNDS} rounds taking turns, each round ` +
              "drawing both in turn:");
  console.log("");
  console.log("| frame of the play | balls drawn | draw calls | browser (SwiftShader): game / sky and track / clear only | ratio | native (llvmpipe): game / sky and track / clear only | ratio | fragments per canvas pixel |");
  console.log("|---|---|---|---|---|---|---|---|");
  for (const r of rows) {
    const w = r.rounds.map((x) => x.web), n = r.rounds.map((x) => x.native);
    r.webRatio = median(w.map((x) => x.fullPerSkyTrack));
    r.nativeRatio = median(n.map((x) => x.full_per_sky_track));
    r.drawCalls = w[0].drawCalls;
    console.log(`| ${r.frame}: ${r.what} | ${w[0].ballsDrawn} | ${w[0].drawCalls} | ` +
                `${fixed(median(w.map((x) => x.fullMs)))} / ${fixed(median(w.map((x) => x.skyTrackMs)))} / ` +
                `${fixed(median(w.map((x) => x.clearMs)))} | ${fixed(r.webRatio)}x | ` +
                `${fixed(median(n.map((x) => x.full_ms)))} / ${fixed(median(n.map((x) => x.sky_track_ms)))} / ` +
                `${fixed(median(n.map((x) => x.clear_ms)))} | ${fixed(r.nativeRatio)}x | ` +
                `${fixed(w[0].fragmentsPerPixel)} (native ${fixed(n[0].fragments_per_pixel)}) |`);
  }
  console.log("");
  const largest = rows[rows.length - 1];
  goal("game frame / sky and track, 2,880 balls, browser", largest.webRatio, "<=", 2);
  goal("game frame / sky and track, 2,880 balls, native", largest.nativeRatio, "<=", 2);
  const calls = rows.map((r) => r.drawCalls);
  console.log(`${"draw calls per frame, level start / 960 / 2,880 balls".padEnd(64)} ${calls.join(" / ").padStart(8)}  ` +
              `(goal: none more than at the start): ${calls.every((c) => c <= calls[0]) ? "met" : "not met"}`);
  console.log("");
}

if (wanted("work")) await work();
if (wanted("draw")) await draw();
if (wanted("loading")) await loading();
if (wanted("sizes")) sizes();

// One cold load of the game page (no cache, no offline copy): milliseconds from the start of
// the navigation to the end of the last download and to the game's first frame.
async function coldLoad(browser, url) {
  const ctx = await browser.newContext(phone);
  const page = await ctx.newPage();
  const cdp = await ctx.newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  await cdp.send("Network.emulateNetworkConditions", FOUR_G);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: CPU_SLOWDOWN });
  await page.goto(url);
  await page.waitForFunction(() => window.crowdhop && window.crowdhop.firstFrameMs !== undefined,
                             null, { timeout: 120000 });
  const t = await page.evaluate(() => ({
    firstFrame: window.crowdhop.firstFrameMs,
    downloads: Math.max(...performance.getEntriesByType("resource")
      .filter((e) => /crowdhop\.(js|wasm|data)$/.test(e.name)).map((e) => e.responseEnd)),
    bytes: performance.getEntriesByType("resource").concat(performance.getEntriesByType("navigation"))
      .reduce((n, e) => n + e.transferSize, 0),
  }));
  await ctx.close();
  return t;
}

async function loading() {
  const browser = await launch();
  const rows = [];
  for (const [what, encodings] of [["brotli (make serve, localhost)", ["br", "gzip"]],
                                   ["gzip (make serve, a phone on the network)", ["gzip"]],
                                   ["uncompressed", []]]) {
    const server = await startServer(site, { encodings });
    const runs = [];
    for (let i = 0; i < LOAD_RUNS; ++i)
      runs.push(await coldLoad(browser, `http://127.0.0.1:${server.address().port}/?seed=7`));
    server.close();
    const ff = runs.map((r) => r.firstFrame), dl = runs.map((r) => r.downloads);
    rows.push(`| ${what} | ${Math.round(median(runs.map((r) => r.bytes)) / 1000)} KB | ` +
              `${Math.round(median(dl))} | ${Math.round(median(ff))} | ` +
              `${Math.round(Math.min(...ff))}-${Math.round(Math.max(...ff))} |`);
  }
  await browser.close();
  console.log(`First frame of a cold load, 390x844 at 3x, ${FOUR_G.downloadThroughput * 8 / 1e6} Mbit/s down, ` +
              `${FOUR_G.latency} ms round trip, CPU ${CPU_SLOWDOWN}x slower; medians of ${LOAD_RUNS} loads:`);
  console.log("");
  console.log("| files sent | transferred | downloads done (ms) | first frame (ms) | first frame, range |");
  console.log("|---|---|---|---|---|");
  for (const r of rows) console.log(r);
  console.log("");
}

// The page's files and their compressed copies as the build wrote them.
function sizes() {
  const size = (f) => { try { return readFileSync(f).length; } catch { return null; } };
  const totals = [0, 0, 0];
  console.log("| file | bytes | gzip | brotli |");
  console.log("|---|---|---|---|");
  for (const f of ["crowdhop.wasm", "crowdhop.js", "crowdhop.data", "index.html", "sw.js",
                   "manifest.webmanifest", "icon-192.png", "icon-512.png", "icon-maskable-512.png"]) {
    const raw = size(join(site, f));
    const gz = size(join(site, f + ".gz")) ?? raw, br = size(join(site, f + ".br")) ?? raw;
    totals[0] += raw; totals[1] += gz; totals[2] += br;
    console.log(`| ${f} | ${raw} | ${gz} | ${br} |`);
  }
  console.log(`| all | ${totals[0]} | ${totals[1]} | ${totals[2]} |`);
}
