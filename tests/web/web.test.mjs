// The web build in headless Chromium, in a phone context (390x844 at device scale 3, touch):
// it loads without console errors, shows the game, logs the game's own lines and events, takes
// real touches, keeps progress across a reload, survives a storage that throws, and builds the
// same track and the same run as the native program. Needs `make web` first (make test does it).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { launch, phone } from "./browser.mjs";
import { decodePng } from "./png.mjs";
import { startServer } from "./serve.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const site = process.env.CROWDHOP_WEB_DIR || join(root, "build", "web");
const native = process.env.CROWDHOP_BINARY || join(root, "build", "release", "crowdhop");
// Software WebGL on a busy 2-core machine: the first frame is still expected well within this.
const FIRST_FRAME_MS = 20000;

let server, browser, base;

before(async () => {
  assert.ok(existsSync(join(site, "index.html")), `no web build in ${site} (run make web)`);
  server = await startServer(site);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A fresh phone context (its own storage) with the page's console collected.
async function openPage(query, { context = phone, init } = {}) {
  const ctx = await browser.newContext(context);
  if (init) await ctx.addInitScript(init);
  const page = await ctx.newPage();
  const consoleLines = [];
  page.on("console", (m) => consoleLines.push({ type: m.type(), text: m.text() }));
  page.on("pageerror", (e) => consoleLines.push({ type: "error", text: String(e) }));
  const started = Date.now();
  await page.goto(base + query);
  await waitFirstFrame(page);
  return { ctx, page, consoleLines, firstFrameMs: Date.now() - started };
}

async function waitFirstFrame(page) {
  await page.waitForFunction(() => window.crowdhop && window.crowdhop.firstFrameMs !== undefined,
                             null, { timeout: FIRST_FRAME_MS });
}

const state = (page) => page.evaluate(() => window.crowdhop.state());

async function waitState(page, predicate, timeout, what) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await state(page);
    if (predicate(s)) return s;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(s)}`);
    await page.waitForTimeout(100);
  }
}

// Real touch events through the DevTools protocol, in CSS pixels of the page.
async function touches(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  return {
    down: (x, y) => send("touchStart", [{ x, y, id: 1 }]),
    move: (x, y) => send("touchMove", [{ x, y, id: 1 }]),
    up: () => send("touchEnd", []),
    async tap(x, y) {
      await send("touchStart", [{ x, y, id: 1 }]);
      await page.waitForTimeout(80);
      await send("touchEnd", []);
    },
  };
}

const errors = (lines) => lines.filter((l) => l.type === "error");
const gameLines = (lines) =>
  lines.filter((l) => l.type === "log" && !l.text.startsWith("analytics ")).map((l) => l.text);

test("loads with no console error and the first frame shows the game, portrait", async () => {
  const { ctx, page, consoleLines, firstFrameMs } = await openPage("?seed=7");
  assert.ok(firstFrameMs < FIRST_FRAME_MS, `first frame after ${firstFrameMs} ms`);
  await waitState(page, (s) => s.frames > 20, 10000, "frames");
  const shot = decodePng(await page.screenshot());
  assert.ok(shot.height > shot.width, "portrait");
  let track = 0, ball = 0;
  for (let i = 0; i < shot.width * shot.height; ++i) {
    const o = i * shot.channels;
    const r = shot.pixels[o], g = shot.pixels[o + 1], b = shot.pixels[o + 2];
    if (r > 240 && g > 235 && b > 200 && b < 248) track++;  // the cream platform tops
    if ((r > 230 && g > 90 && g < 215 && b < 130) || (r < 120 && g > 120 && g < 190 && b > 230))
      ball++;  // the orange and blue balls
  }
  const n = shot.width * shot.height;
  assert.ok(track > n * 0.03, `track pixels ${track} of ${n}`);
  assert.ok(ball > n * 0.001, `ball pixels ${ball} of ${n}`);
  const s = await state(page);
  assert.equal(s.levelText, "LEVEL 1");
  assert.ok(s.width < s.height && s.cssWidth === 390 && s.cssHeight === 844, JSON.stringify(s));
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

test("the game's log lines reach the console and the game-started event is sent", async () => {
  const { ctx, page, consoleLines } = await openPage("?seed=7");
  assert.equal(gameLines(consoleLines)[0], "Start Level Log 1");
  const events = await page.evaluate(() => window.crowdhop.analytics);
  assert.deepEqual(events[0], { event: "gameStarted", level: "1" });
  assert.ok(consoleLines.some((l) => l.text === 'analytics {"event":"gameStarted","level":"1"}'));
  await ctx.close();
});

test("a touch press starts the level and a drag to the right moves the leader right", async () => {
  const { ctx, page, consoleLines } = await openPage("?seed=7");
  const sound = () => page.evaluate(() => {
    const a = Module.crowdhopAudio;
    return { context: a.ctx ? a.ctx.state : "none", voices: Object.keys(a.voices).length };
  });
  const before = await state(page);
  assert.equal(before.timeScale, 0, "held until the first press");
  assert.deepEqual(await sound(), { context: "none", voices: 0 }, "no sound before a gesture");
  const finger = await touches(page);
  await finger.down(195, 600);
  const running = await waitState(page, (s) => s.timeScale > 0, 5000, "the level to start");
  await page.waitForFunction(() => Object.keys(Module.crowdhopAudio.voices).length > 0, null,
                             { timeout: 5000 });  // the music plays once the finger is down
  assert.equal((await sound()).context, "running");
  const x0 = running.leader[0];
  for (let i = 1; i <= 8; ++i) {
    await finger.move(195 + i * 12, 600);
    await page.waitForTimeout(60);
  }
  const moved = await waitState(page, (s) => s.leader[0] > x0 + 0.3, 5000, "the leader to move right");
  assert.ok(moved.leader[0] > x0, `leader x ${x0} -> ${moved.leader[0]}`);
  await finger.up();
  const view = await page.evaluate(() => ({
    scrollX: window.scrollX, scrollY: window.scrollY, scale: window.visualViewport.scale,
    selected: String(window.getSelection()),
  }));
  assert.deepEqual(view, { scrollX: 0, scrollY: 0, scale: 1, selected: "" });
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

test("the mouse stands in for the finger on a desktop browser", async () => {
  const desktop = { viewport: { width: 480, height: 800 }, deviceScaleFactor: 1 };
  const { ctx, page, consoleLines } = await openPage("?seed=7", { context: desktop });
  await page.mouse.move(240, 500);
  await page.mouse.down();
  const running = await waitState(page, (s) => s.timeScale > 0, 5000, "the level to start");
  for (let i = 1; i <= 8; ++i) {
    await page.mouse.move(240 + i * 15, 500);
    await page.waitForTimeout(60);
  }
  await waitState(page, (s) => s.leader[0] > running.leader[0] + 0.3, 5000, "the leader to move right");
  await page.mouse.up();
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

test("rotating or resizing reframes through the screen size", async () => {
  const { ctx, page } = await openPage("?seed=7");
  const portrait = await state(page);
  assert.deepEqual([portrait.width, portrait.height], [780, 1688]);  // 2 canvas pixels per CSS pixel
  await page.setViewportSize({ width: 844, height: 390 });
  const landscape = await waitState(page, (s) => s.width > s.height, 5000, "a landscape canvas");
  assert.deepEqual([landscape.width, landscape.height], [1688, 780]);
  await page.setViewportSize({ width: 390, height: 844 });
  await waitState(page, (s) => s.width === 780 && s.height === 1688, 5000, "portrait again");
  await ctx.close();
});

test("the app manifest makes it installable: portrait, fullscreen, drawn icons", async () => {
  const manifest = await (await fetch(base + "manifest.webmanifest")).json();
  assert.equal(manifest.name, "crowdhop");
  assert.equal(manifest.display, "fullscreen");
  assert.equal(manifest.orientation, "portrait");
  for (const icon of manifest.icons) {
    const png = decodePng(Buffer.from(await (await fetch(base + icon.src)).arrayBuffer()));
    assert.equal(`${png.width}x${png.height}`, icon.sizes);
  }
  assert.deepEqual(manifest.icons.map((i) => i.sizes).sort(), ["192x192", "512x512"]);
});

test("once loaded, the page plays with no network", async () => {
  const { ctx, page } = await openPage("?seed=7");
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(async () => {
    const c = await caches.open("crowdhop-v1");
    return (await c.keys()).length >= 6;
  }, null, { timeout: 10000 });
  await ctx.setOffline(true);
  await page.reload();
  await waitFirstFrame(page);
  const s = await waitState(page, (x) => x.frames > 5, 5000, "frames offline");
  assert.equal(s.levelText, "LEVEL 1");
  await ctx.close();
});

test("the bot wins a level, level 2 is stored, a tap on Next Level plays it, and a reload shows LEVEL 2", async () => {
  const { ctx, page, consoleLines } = await openPage("?seed=7&autoplay=run");
  const won = await waitState(page, (s) => s.victory && s.buttons.NextLevelButton, 90000, "a win");
  // The win is kept the moment it is won, before any button.
  assert.equal(won.storedLevel, 2);
  const [x, y] = won.buttons.NextLevelButton;
  await (await touches(page)).tap(x, y);
  await waitState(page, (s) => s.levelText === "LEVEL 2" && !s.victory, 5000, "level 2 to be played");
  const stored = await page.evaluate(() => localStorage.getItem("crowdhop.settings"));
  assert.match(stored, /level/);
  const events = await page.evaluate(() => window.crowdhop.analytics);
  assert.ok(events.some((e) => e.event === "gameFinished" && e.levelComplete && e.level === "1"));
  await page.goto(base + "?seed=7");
  await waitFirstFrame(page);
  const after = await waitState(page, (s) => s.levelText !== "", 5000, "the level label");
  assert.equal(after.levelText, "LEVEL 2");
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

test("a storage that throws leaves the game playable at level 1 with one warning", async () => {
  const init = () => {
    const fail = () => { throw new DOMException("denied", "SecurityError"); };
    Object.defineProperty(window, "localStorage", { get: fail, configurable: true });
  };
  const { ctx, page, consoleLines } = await openPage("?seed=7", { init });
  const finger = await touches(page);
  await finger.down(195, 600);
  await waitState(page, (s) => s.timeScale > 0, 5000, "the level to start");
  await finger.up();
  const s = await state(page);
  assert.equal(s.levelText, "LEVEL 1");
  const warnings = consoleLines.filter((l) => l.type === "warning" && /storage/.test(l.text));
  assert.equal(warnings.length, 1, JSON.stringify(warnings));
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

test("a damaged store is kept under a key of its own, said once in the browser's terms", async () => {
  // Set once: the script runs again on the reload below.
  const init = () => {
    if (sessionStorage.getItem("crowdhop.test.seeded")) return;
    sessionStorage.setItem("crowdhop.test.seeded", "1");
    localStorage.setItem("crowdhop.settings", "crowdhop-settings 2\nlevel 5\nchecksum 00000000\nend\n");
  };
  const { ctx, page, consoleLines } = await openPage("?seed=7", { init });
  const s = await waitState(page, (x) => x.levelText !== "", 5000, "the level label");
  assert.equal(s.levelText, "LEVEL 1");
  const said = consoleLines.filter((l) => /damaged/.test(l.text));
  assert.equal(said.length, 1, JSON.stringify(said));
  assert.match(said[0].text, /kept it in the browser's storage as crowdhop\.settings\.damaged/);
  assert.doesNotMatch(said[0].text, /\/data\//);
  const keys = await page.evaluate(() => [localStorage.getItem("crowdhop.settings.damaged"),
                                          localStorage.getItem("crowdhop.settings")]);
  assert.deepEqual(keys, ["crowdhop-settings 2\nlevel 5\nchecksum 00000000\nend\n", null]);
  const before = consoleLines.length;
  await page.reload();
  await waitFirstFrame(page);
  await waitState(page, (x) => x.frames > 5, 5000, "frames after the reload");
  assert.deepEqual(consoleLines.slice(before).filter((l) => /damaged/.test(l.text)), []);
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

test("a track dump with no level says what is missing", async () => {
  const ctx = await browser.newContext(phone);
  const page = await ctx.newPage();
  await page.goto(`${base}?dumpTrack=1&seed=3`);
  await page.waitForFunction(() => document.getElementById("message")?.textContent, null,
                             { timeout: FIRST_FRAME_MS });
  const text = await page.evaluate(() => document.getElementById("message").textContent);
  assert.match(text, /level is missing/);
  assert.equal(await page.evaluate(() => window.crowdhop?.trackDump), undefined);
  await ctx.close();
});

test("a seed that is no whole number is said to be none, and a random seed plays", async () => {
  for (const bad of ["abc", "-5"]) {
    const { ctx, page, consoleLines } = await openPage(`?seed=${bad}`);
    await waitState(page, (x) => x.frames > 2, 5000, "frames");
    const said = consoleLines.filter((l) => l.text.includes(`seed=${bad} is not a seed`));
    assert.equal(said.length, 1, JSON.stringify(consoleLines));
    assert.match(said[0].text, /; seed \d+ instead$/);
    await ctx.close();
  }
});

test("the track of a level and seed is the native --dump-track output", async () => {
  for (const [level, seed] of [[1, 7], [2, 7], [5, 123456789]]) {
    const expected = execFileSync(native, ["--dump-track", "-", "--level", `${level}`, "--seed", `${seed}`],
                                  { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
    const ctx = await browser.newContext(phone);
    const page = await ctx.newPage();
    await page.goto(`${base}?dumpTrack=1&level=${level}&seed=${seed}`);
    await page.waitForFunction(() => window.crowdhop && window.crowdhop.trackDump, null, { timeout: FIRST_FRAME_MS });
    const dump = await page.evaluate(() => window.crowdhop.trackDump);
    assert.equal(dump, expected, `level ${level} seed ${seed}`);
    await ctx.close();
  }
});

test("with fixed 1/60 s frames the bot's run logs the same lines as the native headless run", async () => {
  // The native headless screen (540x960) at one device pixel per CSS pixel.
  const screen = { viewport: { width: 540, height: 960 }, deviceScaleFactor: 1, hasTouch: true };
  const dataDir = mkdtempSync(join(tmpdir(), "crowdhop-web-test-"));
  let expected;
  try {
    expected = execFileSync(native, ["--headless", "--autoplay", "--attempts", "1", "--seed", "7",
                                     "--data-dir", dataDir],
                            { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] })
      .split("\n").filter((l) => l !== "");
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
  assert.ok(expected.length > 20 && expected.includes("log finish True"), expected.join("|"));
  const { ctx, page, consoleLines } = await openPage("?seed=7&autoplay=1&fixedStep=1", { context: screen });
  await waitState(page, (s) => s.victory || s.gameOver, 90000, "the first result");
  await waitState(page, () => gameLines(consoleLines).length >= expected.length, 10000, "the log lines");
  assert.deepEqual(gameLines(consoleLines).slice(0, expected.length), expected);
  await ctx.close();
});
