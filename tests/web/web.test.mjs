// The web build in headless Chromium, in a phone context (390x844 at device scale 3, touch):
// it loads without console errors, shows the game, logs the game's own lines and events, takes
// real touches (a tap on a settings button is no press of the game's), keeps progress across a
// reload, survives a storage that throws, draws no label of a passed gate, buzzes through
// navigator.vibrate, has buttons a finger hits on every screen, and builds the same track and
// the same run as the native program. Needs `make web` first (make test does it).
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

// A button's rectangle from the state: centre x, centre y, width, height, and whether it shows.
const target = (s, name) => {
  const t = s.targets[name];
  assert.ok(t, `no button ${name} in ${JSON.stringify(Object.keys(s.targets))}`);
  return { x: t[0], y: t[1], w: t[2], h: t[3], shown: t[4] };
};

test("a tap on the sound or the vibration button switches it and never starts the level", async () => {
  const { ctx, page, consoleLines } = await openPage("?seed=7");
  const finger = await touches(page);
  let s = await state(page);
  const start = s.leader;
  assert.equal(s.sound, true);
  assert.equal(s.vibration, true);
  for (const [name, key] of [["SoundButton", "sound"], ["VibrationButton", "vibration"]]) {
    const b = target(s, name);
    assert.ok(b.shown, name);
    await finger.tap(b.x, b.y);
    await waitState(page, (x) => x[key] === false, 5000, `${name} to switch off`);
    await page.waitForTimeout(300);
    s = await state(page);
    assert.equal(s.timeScale, 0, `a tap on ${name} started the level`);
    assert.deepEqual(s.leader, start, "the leader moved");
  }
  // Any other tap is the player's press, as ever.
  await finger.tap(195, 600);
  await waitState(page, (x) => x.timeScale > 0, 5000, "the level to start");
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

// Counts the page's vibration calls, whatever the browser's own vibration does.
const countVibrations = () => {
  window.vibrations = [];
  Object.defineProperty(navigator, "vibrate", {
    value: (p) => { window.vibrations.push(Array.isArray(p) ? p : [p]); return true; },
    configurable: true,
  });
};

test("in a bot's run passed gates' labels go, a pair's labels read apart, the crowd's count shows, and gates and the win buzz", async () => {
  // Level 1 of seed 7 has a pair that multiplies on both sides (X 2, X 3).
  const { ctx, page, consoleLines } = await openPage("?seed=7&autoplay=run", { init: countVibrations });
  const gateLabel = /^(X \d+|-\d+)$/;
  let samples = 0, farthest = 0, pairs = 0, counts = 0;
  const end = Date.now() + 90000;
  for (;;) {
    const s = await state(page);
    if (s.victory || s.gameOver || Date.now() > end) break;
    await page.waitForTimeout(150);
    if (s.timeScale === 0) continue;
    ++samples;
    const gates = s.labels.filter((l) => gateLabel.test(l.text));
    for (const l of gates)
      assert.ok(l.at[2] > s.leader[2] - 3, `a passed gate's label drawn: ${JSON.stringify(l)} leader ${s.leader}`);
    for (let i = 0; i < gates.length; ++i)
      for (let j = i + 1; j < gates.length; ++j) {
        const a = gates[i].box, b = gates[j].box;
        const overlap = a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
        assert.ok(!overlap, `labels overlap: ${JSON.stringify(gates[i])} ${JSON.stringify(gates[j])}`);
        if (gates[i].at[2] === gates[j].at[2]) ++pairs;
      }
    if (s.labels.some((l) => l.text === String(s.crowd))) ++counts;
    farthest = Math.max(farthest, s.leader[2]);
  }
  assert.ok((await state(page)).victory, "seed 7's level 1 is won by the bot");
  assert.ok(samples > 10, `only ${samples} samples of play`);
  assert.ok(farthest > 80, "the leader went most of the way along the track");
  assert.ok(pairs > 0, "no pair of labels was drawn side by side");
  assert.ok(counts > samples / 2, `the crowd's count showed in ${counts} of ${samples} samples`);
  await page.waitForTimeout(300);
  const calls = await page.evaluate(() => window.vibrations);
  assert.ok(calls.some((p) => p.length === 1 && p[0] < 50), `a gate's short buzz: ${JSON.stringify(calls)}`);
  assert.ok(calls.some((p) => p.reduce((a, b) => a + b, 0) > 300), `the win's long buzz: ${JSON.stringify(calls)}`);
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

test("switched off, the vibration stays off after a reload and nothing buzzes", async () => {
  const { ctx, page, consoleLines } = await openPage("?seed=7", { init: countVibrations });
  const b = target(await state(page), "VibrationButton");
  await (await touches(page)).tap(b.x, b.y);
  await waitState(page, (x) => x.vibration === false, 5000, "vibration to switch off");
  await page.waitForTimeout(200);  // stored by the next frames
  await page.goto(base + "?seed=7&autoplay=run");
  await waitFirstFrame(page);
  assert.equal((await state(page)).vibration, false, "the choice was not kept");
  await waitState(page, (x) => x.crowd > 2, 30000, "a gate to multiply the crowd");
  await page.waitForTimeout(500);
  assert.deepEqual(await page.evaluate(() => window.vibrations), []);
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

test("every button is at least 44 CSS pixels each way, held either way, from a small phone to a laptop", async () => {
  const { ctx, page } = await openPage("?seed=7");
  for (const [width, height] of [[390, 844], [844, 390], [320, 568], [568, 320], [1280, 800], [800, 1280]]) {
    await page.setViewportSize({ width, height });
    const s = await waitState(page, (x) => x.cssWidth === width && x.cssHeight === height, 5000,
                              `a ${width}x${height} page`);
    const names = Object.keys(s.targets);
    assert.deepEqual(names.sort(), ["NextLevelButton", "RetryButton", "SoundButton",
                                    "VibrationButton", "VictoryRetryButton"]);
    for (const name of names) {
      const b = target(s, name);
      const where = `${name} on ${width}x${height}: ${JSON.stringify(b)}`;
      assert.ok(b.w >= 44 && b.h >= 44, where);
      assert.ok(b.x - b.w / 2 >= 0 && b.x + b.w / 2 <= width, where);
      assert.ok(b.y - b.h / 2 >= 0 && b.y + b.h / 2 <= height, where);
    }
  }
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
