// The web build's frame time beside the native window build's, in one run on this machine:
// the demo scene with crowds of 100, 1,000 and 10,000 balls, one whole frame each (the engine's
// 1/60 s, gathering, drawing, waiting for the picture) at 540x960, and the same frame without
// its GL part (the WebAssembly against the native code); the time to the game's first frame on
// an emulated 4G network (9 Mbit/s down, 170 ms round trip) with the CPU slowed 4x, as `make
// serve` sends the files and as they are; and the page's download sizes. Run by `make
// bench-web` after `make web`; prints Markdown tables.
//   node bench.mjs [frames] [loading] [sizes]     only those parts (all when none is named)
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, phone } from "./browser.mjs";
import { startServer } from "./serve.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const benchPage = join(root, "build", "web-cmake", "bench-page");
const site = join(root, "build", "web");
const nativeBench = join(root, "build", "release", "crowdhop_bench");
const crowds = [100, 1000, 10000];
const parts = process.argv.slice(2);
const wanted = (part) => parts.length === 0 || parts.includes(part);

// The network and CPU of a mid-range phone on 4G, through the browser's DevTools protocol.
const FOUR_G = { offline: false, latency: 170, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 };
const CPU_SLOWDOWN = 4;
const LOAD_RUNS = 5;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

if (wanted("frames")) await frames();
if (wanted("loading")) await loading();
if (wanted("sizes")) sizes();

async function frames() {
  const server = await startServer(benchPage);
  const browser = await launch();
  const web = {};
  for (const balls of crowds) {
    const ctx = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
    const page = await ctx.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/?balls=${balls}`);
    await page.waitForFunction(() => window.crowdhop && window.crowdhop.bench, null, { timeout: 240000 });
    web[balls] = await page.evaluate(() => window.crowdhop.bench);
    await ctx.close();
  }
  await browser.close();
  server.close();

  const out = join(mkdtempSync(join(tmpdir(), "crowdhop-bench-")), "native.json");
  execFileSync(nativeBench, [
    "--benchmark_filter=BM_WholeFrame", "--benchmark_repetitions=3",
    "--benchmark_report_aggregates_only=true", `--benchmark_out=${out}`,
    "--benchmark_out_format=json"], { stdio: ["ignore", "ignore", "inherit"] });
  const json = JSON.parse(readFileSync(out, "utf8"));
  rmSync(dirname(out), { recursive: true, force: true });
  const native = {}, nativeCpu = {};
  for (const b of json.benchmarks) {
    if (b.aggregate_name !== "median") continue;
    const [name, arg] = b.run_name.split("/");
    (name.endsWith("_Finish") ? native : nativeCpu)[Number(arg)] = b.real_time;
  }

  console.log("| ms per frame | " + crowds.map((c) => c.toLocaleString("en")).join(" | ") + " |");
  console.log("|---|" + crowds.map(() => "---").join("|") + "|");
  console.log("| web build, headless Chromium (median of " + web[crowds[0]].frames + " frames) | " +
              crowds.map((c) => web[c].medianMs.toFixed(2)).join(" | ") + " |");
  console.log("| native window build (median of 3 runs) | " +
              crowds.map((c) => native[c].toFixed(2)).join(" | ") + " |");
  console.log("| web / native | " + crowds.map((c) => (web[c].medianMs / native[c]).toFixed(2) + "x").join(" | ") + " |");
  console.log("| without GL (engine frame + gathering), web | " + crowds.map((c) => web[c].cpuMedianMs.toFixed(2)).join(" | ") + " |");
  console.log("| without GL (engine frame + gathering), native | " + crowds.map((c) => nativeCpu[c].toFixed(2)).join(" | ") + " |");
  console.log("| without GL, web / native | " + crowds.map((c) => (web[c].cpuMedianMs / nativeCpu[c]).toFixed(2) + "x").join(" | ") + " |");
  console.log("");
}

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
