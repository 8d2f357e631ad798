// The balance report (scripts/level-report) from a tiny sweep, 2 levels x 20 seeds: once for the
// shipped designer file, once against a copy with a slower crowd (its jobs through GNU parallel's
// login list, with this machine as ':'). Each page opens in headless Chromium from its folder
// with no console error and no request beyond itself, holds every plot and track picture, and
// every figure on it equals the figure recomputed here from the summaries it was made from.
// Needs the release build's crowdhop-headless (make test-report builds it).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { launch } from "./browser.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const headless =
  process.env.CROWDHOP_HEADLESS_BINARY || join(root, "build", "release", "crowdhop-headless");
const LEVELS = [1, 2];
const SEEDS = 20;

let dir, browser;
const reports = {};

function sweep(name, extra) {
  const out = join(dir, name);
  execFileSync(join(root, "scripts", "level-report"),
               ["--levels", "1-2", "--seeds", String(SEEDS), "--bin", headless, "--out", out,
                "--jobs", "2", ...extra],
               { stdio: ["ignore", "ignore", "pipe"] });
  return out;
}

before(async () => {
  dir = mkdtempSync(join(tmpdir(), "crowdhop-report-"));
  const slow = join(dir, "slow-crowd.toml");
  writeFileSync(slow, readFileSync(join(root, "assets", "scene.toml"), "utf8")
                        .replace(/^followSpeed = .*$/m, "followSpeed = 0.3"));
  const logins = join(dir, "logins");
  writeFileSync(logins, ":\n");
  reports.single = sweep("single", []);
  reports.against = sweep("against", ["--against", slow, "--sshloginfile", logins]);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

// ---------------------------------------------------------------------------------------------
// The figures, defined as the page defines them.

const Z95 = 1.959963984540054;
const BINS = 10;

// erfc to about 1e-13: the series of erf below 3, Lentz's continued fraction above.
function erfc(x) {
  if (x < 0) return 2 - erfc(-x);
  if (x < 3) {
    let sum = 0, term = x, n = 0;
    while (Math.abs(term) > 1e-17 * Math.max(1, Math.abs(sum))) {
      sum += term / (2 * n + 1);
      n += 1;
      term *= -x * x / n;
    }
    return 1 - (2 / Math.sqrt(Math.PI)) * sum;
  }
  const tiny = 1e-300;
  let f = x, c = x, d = 0;
  for (let k = 1; k < 200; ++k) {
    const a = k / 2;
    d = x + a * d;
    d = d === 0 ? tiny : 1 / d;
    c = x + a / c;
    if (c === 0) c = tiny;
    const delta = c * d;
    f *= delta;
    if (Math.abs(delta - 1) < 1e-16) break;
  }
  return Math.exp(-x * x) / Math.sqrt(Math.PI) / f;
}

function wilson(k, n) {
  if (n === 0) return [null, null];
  const p = k / n, z2 = Z95 * Z95, denom = 1 + z2 / n;
  const centre = (p + z2 / (2 * n)) / denom;
  const half = Z95 * Math.sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / denom;
  return [Math.max(0, centre - half), Math.min(1, centre + half)];
}

function twoProportionP(k1, n1, k2, n2) {
  if (n1 === 0 || n2 === 0) return null;
  const pooled = (k1 + k2) / (n1 + n2);
  const se = Math.sqrt(pooled * (1 - pooled) * (1 / n1 + 1 / n2));
  if (se === 0) return 1;
  return erfc(Math.abs((k1 / n1 - k2 / n2) / se) / Math.SQRT2);
}

function rankTestP(a, b) {
  const n1 = a.length, n2 = b.length, n = n1 + n2;
  if (n1 < 5 || n2 < 5) return null;
  const values = [...a.map((v) => [v, 0]), ...b.map((v) => [v, 1])]
    .sort((x, y) => x[0] - y[0] || x[1] - y[1]);
  let rankSumA = 0, ties = 0;
  for (let i = 0; i < n;) {
    let j = i;
    while (j + 1 < n && values[j + 1][0] === values[i][0]) ++j;
    const rank = (i + j) / 2 + 1, t = j - i + 1;
    ties += t * t * t - t;
    for (let k = i; k <= j; ++k) if (values[k][1] === 0) rankSumA += rank;
    i = j + 1;
  }
  const u = rankSumA - n1 * (n1 + 1) / 2, mean = n1 * n2 / 2;
  const variance = n1 * n2 / 12 * ((n + 1) - ties / (n * (n - 1)));
  if (variance <= 0) return 1;
  return erfc(Math.max(0, Math.abs(u - mean) - 0.5) / Math.sqrt(variance) / Math.SQRT2);
}

const sorted = (v) => [...v].sort((x, y) => x - y);
function median(v) {
  if (!v.length) return null;
  const s = sorted(v), mid = Math.floor(s.length / 2);
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}
const nearestRank = (v, q) => (v.length ? sorted(v)[Math.max(0, Math.ceil(q * v.length) - 1)] : null);

function levelFigures(attempts) {
  const won = attempts.filter((a) => a.result === "won");
  const lost = attempts.filter((a) => a.result !== "won");
  const [low, high] = wilson(won.length, attempts.length);
  const hist = new Array(BINS).fill(0);
  for (const a of lost) hist[Math.min(BINS - 1, Math.floor(a.along * BINS))] += 1;
  const most = (key) => {
    let best = null;
    for (const a of won)
      if (a[key] !== null && (best === null || a[key] > best[0])) best = [a[key], a.level, a.seed];
    return best;
  };
  const saved = won.map((a) => a.saved);
  const counts = won.map((a) => a.countSeconds).filter((c) => c !== null);
  const savedMax = most("saved"), countMax = most("countSeconds");
  return {
    attempts: attempts.length, wins: won.length,
    rate: attempts.length ? won.length / attempts.length : null, low, high,
    fell: lost.filter((a) => a.result === "fell").length,
    emptied: lost.filter((a) => a.result === "emptied").length,
    limit: lost.filter((a) => a.result === "limit" || a.result === "unfinished").length,
    lossHistogram: hist, lossAlongMedian: median(lost.map((a) => a.along)),
    savedMedian: median(saved), savedP95: nearestRank(saved, 0.95),
    savedMax: savedMax && savedMax[0], savedMaxAt: savedMax && savedMax.slice(1),
    countMedian: median(counts), countP95: nearestRank(counts, 0.95),
    countMax: countMax && countMax[0], countMaxAt: countMax && countMax.slice(1),
  };
}

function gateFigures(attempts) {
  const values = {}, byRow = new Map();
  let landings = 0;
  for (const a of attempts)
    for (const g of a.gates) {
      values[g.value] = (values[g.value] || 0) + 1;
      landings += 1;
      if (!byRow.has(g.row)) byRow.set(g.row, []);
      byRow.get(g.row).push(g.after);
    }
  const growth = [...byRow.keys()].sort((x, y) => x - y).map((row) => {
    const after = byRow.get(row);
    return [row, after.length, median(after), nearestRank(after, 0.25), nearestRank(after, 0.75)];
  });
  return { values, landings, growth };
}

function setFigures(attempts) {
  const out = { levels: {}, gates: {} };
  for (const l of LEVELS) out.levels[l] = levelFigures(attempts.filter((a) => a.level === l));
  for (const [group, pick] of [["1", (a) => a.level === 1], ["2+", (a) => a.level > 1]]) {
    const chosen = attempts.filter(pick);
    if (chosen.length) out.gates[group] = gateFigures(chosen);
  }
  return out;
}

function compareFigures(fa, fb, aAttempts, bAttempts) {
  const out = { levels: {}, gates: {} };
  for (const l of LEVELS) {
    const A = fa.levels[l], B = fb.levels[l];
    const pick = (at) => at.filter((x) => x.level === l);
    const won = (at) => pick(at).filter((x) => x.result === "won");
    const lostAlong = (at) => pick(at).filter((x) => x.result !== "won").map((x) => x.along);
    const counts = (at) => won(at).map((x) => x.countSeconds).filter((c) => c !== null);
    out.levels[l] = {
      rateDiff: B.rate - A.rate,
      rateP: twoProportionP(A.wins, A.attempts, B.wins, B.attempts),
      lossAlongP: rankTestP(lostAlong(aAttempts), lostAlong(bAttempts)),
      savedP: rankTestP(won(aAttempts).map((x) => x.saved), won(bAttempts).map((x) => x.saved)),
      countP: rankTestP(counts(aAttempts), counts(bAttempts)),
    };
  }
  for (const group of Object.keys(fa.gates)) {
    const ga = fa.gates[group], gb = fb.gates[group];
    const shares = {};
    for (const v of new Set([...Object.keys(ga.values), ...Object.keys(gb.values)])) {
      const ka = ga.values[v] || 0, kb = gb.values[v] || 0;
      shares[v] = { a: ka / ga.landings, b: kb / gb.landings,
                    p: twoProportionP(ka, ga.landings, kb, gb.landings) };
    }
    out.gates[group] = shares;
  }
  return out;
}

function extremes(bySkill, person) {
  const everything = Object.values(bySkill).flat();
  const pick = (list, better) => list.reduce((best, a) => (best === null || better(a, best) ? a : best), null);
  const key = (a) => `${a.level}/${a.seed}/${a.bot.skill}`;
  const out = {};
  const crowd = pick(everything, (a, b) => a.peakCrowd > b.peakCrowd ||
    (a.peakCrowd === b.peakCrowd && (a.level < b.level || (a.level === b.level && a.seed < b.seed))));
  if (crowd) out.largestCrowd = key(crowd);
  const counted = everything.filter((a) => a.countSeconds !== null);
  const count = pick(counted, (a, b) => a.countSeconds > b.countSeconds ||
    (a.countSeconds === b.countSeconds && (a.level < b.level || (a.level === b.level && a.seed < b.seed))));
  if (count) out.longestCount = key(count);
  const losses = bySkill[person].filter((a) => a.result !== "won");
  const loss = pick(losses, (a, b) => a.along < b.along || (a.along === b.along &&
    (a.frames < b.frames || (a.frames === b.frames && (a.level < b.level || (a.level === b.level && a.seed < b.seed))))));
  if (loss) out.earliestLoss = key(loss);
  return out;
}

// The page's number text.
function fixed(v, digits) {
  const scale = 10 ** digits;
  const m = Math.floor(Math.abs(v) * scale + 0.5);
  let text = String(Math.floor(m / scale));
  if (digits) text += "." + String(m % scale).padStart(digits, "0");
  return (v < 0 && m ? "-" : "") + text;
}
function formatted(v, fmt) {
  if (v === null || v === undefined) return "\u2013";
  switch (fmt) {
    case "pct": return fixed(v * 100, 1) + " %";
    case "pts": return (v > 0 ? "+" : "") + fixed(v * 100, 1) + " pts";
    case "int": return String(Math.round(v));
    case "num": return fixed(v, 1);
    case "sec": return fixed(v, 1) + " s";
    case "along": return fixed(v * 100, 0) + " %";
    case "p": return v < 0.001 ? "< 0.001" : fixed(v, 3);
  }
  throw new Error(`no format ${fmt}`);
}

// Numbers equal to rounding error, everything else exactly.
function assertClose(got, want, path) {
  if (typeof want === "number" && typeof got === "number") {
    assert.ok(Math.abs(got - want) <= 1e-9 * Math.max(1, Math.abs(want)), `${path}: ${got} != ${want}`);
  } else if (want !== null && typeof want === "object") {
    assert.ok(got !== null && typeof got === "object", `${path}: ${JSON.stringify(got)}`);
    assert.deepEqual(Object.keys(got).sort(), Object.keys(want).sort(), `${path}: keys`);
    for (const k of Object.keys(want)) assertClose(got[k], want[k], `${path}/${k}`);
  } else {
    assert.equal(got, want, path);
  }
}

function summaries(out) {
  const bySet = {};
  for (const file of readdirSync(join(out, "summaries"))) {
    const tag = file.replace(/\.jsonl$/, "").replace("-", ":");
    bySet[tag] = readFileSync(join(out, "summaries", file), "utf8").trim().split("\n").map((l) => JSON.parse(l));
  }
  return bySet;
}

async function open(out) {
  const ctx = await browser.newContext({ viewport: { width: 1240, height: 900 } });
  const page = await ctx.newPage();
  const problems = [], requests = [];
  page.on("console", (m) => { if (m.type() === "error" || m.type() === "warning") problems.push(m.text()); });
  page.on("pageerror", (e) => problems.push(String(e)));
  page.on("request", (r) => requests.push(r.url()));
  const url = pathToFileURL(join(out, "index.html")).href;
  await page.goto(url);
  await page.waitForLoadState("load");
  return { ctx, page, problems, requests, url };
}

async function checkPage(name, files) {
  const out = reports[name];
  const { ctx, page, problems, requests, url } = await open(out);
  assert.deepEqual(problems, [], "console errors");
  assert.deepEqual(requests, [url], "the page asks for nothing beyond itself");

  // Every plot is there, drawn.
  for (const id of ["plot-winrate", "plot-losses", "plot-finish", "plot-gates"]) {
    const shapes = await page.locator(`#${id} svg path`).count();
    assert.ok(shapes > 20, `${id}: ${shapes} paths`);
  }
  for (const t of files) {
    const tracks = await page.locator(`figure.track[id^="track-${t}-"] svg rect`).count();
    assert.ok(tracks > 17, `track pictures of ${t}: ${tracks} rects`);
  }

  // The figures are those of the summaries.
  const figures = JSON.parse(await page.locator("#figures").textContent());
  const bySet = summaries(out);
  const skills = ["perfect", "casual"];
  assert.deepEqual(Object.keys(bySet).sort(), files.flatMap((t) => skills.map((s) => `${t}:${s}`)).sort());
  for (const [tag, attempts] of Object.entries(bySet)) {
    assert.equal(attempts.length, LEVELS.length * SEEDS, tag);
    for (const l of LEVELS)  // every level its 20 seeds, level 2 too (from seed 1)
      assert.deepEqual(attempts.filter((a) => a.level === l).map((a) => a.seed),
                       Array.from({ length: SEEDS }, (_, i) => i + 1), `${tag} level ${l}`);
    assertClose(figures.sets[tag], setFigures(attempts), `sets/${tag}`);
  }
  for (const t of files) {
    const want = extremes({ perfect: bySet[`${t}:perfect`], casual: bySet[`${t}:casual`] }, "casual");
    const got = Object.fromEntries(Object.entries(figures.extremes[t]).map(
      ([k, a]) => [k, `${a.level}/${a.seed}/${a.bot.skill}`]));
    assert.deepEqual(got, want, `extremes of ${t}`);
  }
  if (files.length > 1) {
    for (const s of skills)
      assertClose(figures.compare[s], compareFigures(figures.sets[`A:${s}`], figures.sets[`B:${s}`],
                                                     bySet[`A:${s}`], bySet[`B:${s}`]), `compare/${s}`);
  } else {
    assert.equal(figures.compare, undefined);
  }

  // What the tables show is those figures, as the page writes them.
  const cells = await page.locator("td[data-figure]").evaluateAll((tds) =>
    tds.map((td) => [td.dataset.figure, td.dataset.format, td.textContent]));
  assert.ok(cells.length > 50, `${cells.length} figure cells`);
  for (const [path, fmt, text] of cells) {
    const value = path.split("/").reduce((v, k) => (v === null || v === undefined ? v : v[k]), figures);
    assert.equal(text, formatted(value, fmt), path);
  }
  await ctx.close();
}

test("the report of one designer file holds every plot and the summaries' figures", async () => {
  await checkPage("single", ["A"]);
});

test("the report against a second file (jobs through a login list) compares them", async () => {
  await checkPage("against", ["A", "B"]);
  const html = readFileSync(join(reports.against, "index.html"), "utf8");
  assert.match(html, /<code>leader\.followSpeed<\/code>: 0\.4 \u2192 0\.3/);
});
