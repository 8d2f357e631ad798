// The web build's frame time beside the native window build's, in one run on this machine:
// the demo scene with crowds of 100, 1,000 and 10,000 balls, one whole frame each (the engine's
// 1/60 s, gathering, drawing, waiting for the picture) at 540x960, and the same frame without
// its GL part (the WebAssembly against the native code); and the page's download sizes gzipped. Run by `make bench-web` after `make web`; prints a Markdown table.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

import { launch } from "./browser.mjs";
import { startServer } from "./serve.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const benchPage = join(root, "build", "web-cmake", "bench-page");
const site = join(root, "build", "web");
const nativeBench = join(root, "build", "release", "crowdhop_bench");
const crowds = [100, 1000, 10000];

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
let total = 0;
for (const f of ["crowdhop.wasm", "crowdhop.js", "crowdhop.data", "index.html", "sw.js",
                 "manifest.webmanifest", "icon-192.png", "icon-512.png"]) {
  const raw = readFileSync(join(site, f));
  const gz = gzipSync(raw, { level: 9 }).length;
  total += gz;
  console.log(`${f}: ${raw.length} bytes, ${gz} gzipped`);
}
console.log(`all: ${total} bytes gzipped`);
