// The web build in headless Chromium, in a phone context (390x844 at device scale 3, touch):
// it loads without console errors, shows the game, logs the game's own lines and events, takes
// real touches counted in device pixels (a tap on a settings button is no press of the game's),
// lines its buttons up with what it draws, mutes, pauses while hidden or out of focus, draws
// every character it shows, keeps progress across a reload, survives a storage that throws, draws
// no label of a passed gate, buzzes through navigator.vibrate, has buttons a finger hits on every
// screen, installs, and builds the same track and the same run as the native program. Needs
// `make web` first (make test does it).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliDecompressSync, gunzipSync } from "node:zlib";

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
  // The tutorial's pointing hand and the sound button's note are in the page's font.
  assert.deepEqual(s.missingGlyphs, []);
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

test("the game's log lines reach the console and the game-started event is sent", async () => {
  const { ctx, page, consoleLines } = await openPage("?seed=7");
  // The console's messages reach the test a little after the page wrote them.
  await waitState(page, () => gameLines(consoleLines).length > 0, 5000, "the first log line");
  assert.equal(gameLines(consoleLines)[0], "Start Level Log 1");
  const events = await page.evaluate(() => window.crowdhop.analytics);
  assert.deepEqual(events[0], { event: "gameStarted", level: "1" });
  await waitState(page, () => consoleLines.some((l) => l.text === 'analytics {"event":"gameStarted","level":"1"}'),
                  5000, "the event on the console");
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

test("a drag is counted in device pixels whatever the canvas's scale: 40 CSS pixels at 3x are 2.4 units", async () => {
  const { ctx, page, consoleLines } = await openPage("?seed=7");
  const finger = await touches(page);
  await finger.down(195, 600);
  await waitState(page, (s) => s.timeScale > 0, 5000, "the level to start");
  // The touch start the game logs is in device pixels from the bottom-left (1170x2532).
  await waitState(page, () => gameLines(consoleLines).length > 1, 5000, "the touch's log line");
  assert.equal(gameLines(consoleLines)[1], "(585.00, 732.00, 0.00)");
  for (let i = 1; i <= 4; ++i) {
    await finger.move(195 + i * 10, 600);
    await page.waitForTimeout(40);
  }
  // 120 device pixels of drag over 50 per world unit: the leader steers to x = 2.4.
  const steered = await waitState(page, (s) => Math.abs(s.leader[0] - 2.4) < 1e-3, 5000, "x = 2.4");
  await page.waitForTimeout(300);
  assert.ok(Math.abs((await state(page)).leader[0] - 2.4) < 1e-3, JSON.stringify(steered.leader));
  await finger.up();
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

// The sound button's box in a screenshot (device pixels, top-left origin), as CSS pixels
// [centre x, centre y, width, height]: the rows of its blue around the row of the box it is
// hit-tested in (`near`, CSS pixels [x, y, width, height]), up and down to the first row without
// it, so the vibration button below it, of the same blue, is not counted in.
function drawnSoundButton(shot, scale, near) {
  const [nx, ny, nw] = near.map((v) => v * scale);
  const left = Math.max(0, Math.floor(nx - nw)), right = Math.min(shot.width, Math.ceil(nx + nw));
  const blueIn = (y) => {
    let first = -1, last = -1;
    for (let x = left; x < right; ++x) {
      const o = (y * shot.width + x) * shot.channels;
      const r = shot.pixels[o], g = shot.pixels[o + 1], b = shot.pixels[o + 2];
      if (r < 110 && g > 110 && g < 175 && b > 200) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return first < 0 ? null : [first, last];
  };
  const mid = Math.round(ny);
  assert.ok(blueIn(mid), "no sound button drawn");
  let y0 = mid, y1 = mid, x0 = Infinity, x1 = -1;
  while (y0 > 0 && blueIn(y0 - 1)) --y0;
  while (y1 + 1 < shot.height && blueIn(y1 + 1)) ++y1;
  for (let y = y0; y <= y1; ++y) {
    const [a, b] = blueIn(y);
    x0 = Math.min(x0, a);
    x1 = Math.max(x1, b);
  }
  return [(x0 + x1 + 1) / 2 / scale, (y0 + y1 + 1) / 2 / scale, (x1 - x0 + 1) / scale, (y1 - y0 + 1) / scale];
}

test("tap targets line up with what is drawn, in portrait and landscape", async () => {
  for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
    const { ctx, page, consoleLines } = await openPage("?seed=7", { context: { ...phone, viewport } });
    await waitState(page, (s) => s.frames > 5, 5000, "frames");
    const target = (await state(page)).targets.SoundButton;
    const drawn = drawnSoundButton(decodePng(await page.screenshot()), phone.deviceScaleFactor, target);
    const what = `${viewport.width}x${viewport.height}: drawn ${drawn}, hit-tested ${target}`;
    // The button breathes by 3 %; the hit box is the resting one.
    assert.ok(Math.abs(drawn[0] - target[0]) < 1.5 && Math.abs(drawn[1] - target[1]) < 1.5, what);
    assert.ok(Math.abs(drawn[2] / target[2] - 1) < 0.08 && Math.abs(drawn[3] / target[3] - 1) < 0.08, what);
    // A tap just inside the drawn corner switches the sound; one just outside it does not.
    const finger = await touches(page);
    const inside = [drawn[0] - drawn[2] * 0.42, drawn[1] + drawn[3] * 0.4];
    await finger.tap(...inside);
    await waitState(page, (s) => s.muted, 3000, `the sound off after a tap at ${inside}`);
    const outside = [drawn[0] - drawn[2] * 0.58, drawn[1] + drawn[3] * 0.6];
    await finger.tap(...outside);
    await page.waitForTimeout(300);
    assert.equal((await state(page)).muted, true, `a tap at ${outside} is outside the button`);
    assert.deepEqual(errors(consoleLines), []);
    await ctx.close();
  }
});

// The page's sound, read from its Web Audio graph.
const soundOf = (page) => page.evaluate(() => {
  const a = Module.crowdhopAudio;
  return { context: a.ctx ? a.ctx.state : "none", master: a.master ? a.master.gain.value : null,
           started: a.started || 0, audible: a.audible || 0, voices: Object.keys(a.voices).length };
});

test("the sound button mutes: no clip is heard while it is off, before and after a reload", async () => {
  const { ctx, page, consoleLines } = await openPage("?seed=7");
  const finger = await touches(page);
  const [bx, by] = (await state(page)).targets.SoundButton;
  await finger.tap(bx, by);
  await waitState(page, (s) => s.muted, 3000, "the sound off");
  assert.match(await page.evaluate(() => localStorage.getItem("crowdhop.settings")), /sound 0/);
  const playSome = async () => {
    await finger.down(195, 600);
    await waitState(page, (s) => s.timeScale > 0, 5000, "the level to start");
    // The music starts (silently) and the leader lands on a few platforms.
    await page.waitForFunction(() => Object.keys(Module.crowdhopAudio.voices).length > 0, null,
                               { timeout: 5000 });
    await waitState(page, (s) => s.leader[2] > 4, 10000, "a few landings");
    await finger.up();
  };
  await playSome();
  const off = await soundOf(page);
  assert.equal(off.context, "running");
  assert.equal(off.master, 0);
  assert.equal(off.audible, 0, JSON.stringify(off));
  // On again: the music goes on where it is and the landings are heard.
  await finger.tap(bx, by);
  await waitState(page, (s) => !s.muted, 3000, "the sound on");
  await page.waitForFunction(() => Module.crowdhopAudio.audible > 0, null, { timeout: 10000 });
  assert.equal((await soundOf(page)).master, 1);
  // Off, then a reload: the stored switch holds from the first sound on.
  await finger.tap(bx, by);
  await waitState(page, (s) => s.muted, 3000, "the sound off again");
  assert.deepEqual((await state(page)).missingGlyphs, []);  // both states of the button drawn
  await page.reload();
  await waitFirstFrame(page);
  assert.equal((await state(page)).muted, true);
  await playSome();
  const reloaded = await soundOf(page);
  assert.ok(reloaded.started > 0 && reloaded.master === 0 && reloaded.audible === 0, JSON.stringify(reloaded));
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

// Headless Chromium never hides a page, so the page is told it is hidden the way the browser
// tells it: its visibility state and a visibilitychange event.
const setHidden = (page, hidden) => page.evaluate((h) => {
  if (h) {
    Object.defineProperty(document, "hidden", { value: true, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
  } else {
    delete document.hidden;
    delete document.visibilityState;
  }
  document.dispatchEvent(new Event("visibilitychange"));
}, hidden);

test("a hidden or unfocused page pauses, music and all, and resumes where it was", async () => {
  const { ctx, page, consoleLines } = await openPage("?seed=7");
  const finger = await touches(page);
  await finger.down(195, 600);
  await waitState(page, (s) => s.timeScale > 0, 5000, "the level to start");
  await page.waitForFunction(() => Object.keys(Module.crowdhopAudio.voices).length > 0, null,
                             { timeout: 5000 });
  await finger.up();
  await waitState(page, (s) => s.leader[2] > 0, 10000, "the leader under way");
  const holdsStill = async (what) => {
    const a = await waitState(page, (s) => s.paused, 3000, what);
    assert.equal((await soundOf(page)).context, "suspended", what);
    await page.waitForTimeout(700);
    const b = await state(page);
    assert.equal(b.engineFrames, a.engineFrames, `${what}: frames ran`);
    assert.deepEqual(b.leader, a.leader, `${what}: the leader moved`);
    assert.ok(b.frames > a.frames, `${what}: the page stopped drawing`);
    return b;
  };
  const goesOn = async (paused, what) => {
    const s = await waitState(page, (x) => !x.paused && x.engineFrames > paused.engineFrames + 10,
                              5000, what);
    assert.equal(s.timeScale, paused.timeScale, `${what}: the game's time scale`);
    assert.ok(s.leader[2] > paused.leader[2], `${what}: the leader goes on`);
    await page.waitForFunction(() => Module.crowdhopAudio.ctx.state === "running", null,
                               { timeout: 3000 });
  };
  await setHidden(page, true);
  const hidden = await holdsStill("hidden");
  await setHidden(page, false);
  await goesOn(hidden, "visible again");
  // A real loss of focus: another page of the browser comes to the front.
  const cdp = await ctx.newCDPSession(page);
  await cdp.send("Emulation.setFocusEmulationEnabled", { enabled: false });
  const other = await ctx.newPage();
  await other.bringToFront();
  const blurred = await holdsStill("another page in front");
  await page.bringToFront();
  await goesOn(blurred, "in front again");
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
  assert.deepEqual([portrait.deviceWidth, portrait.deviceHeight], [1170, 2532]);  // the game's screen
  await page.setViewportSize({ width: 844, height: 390 });
  const landscape = await waitState(page, (s) => s.width > s.height, 5000, "a landscape canvas");
  assert.deepEqual([landscape.width, landscape.height], [1688, 780]);
  assert.deepEqual([landscape.deviceWidth, landscape.deviceHeight], [2532, 1170]);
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

test("the app manifest: id, drawn and maskable icons, screenshots, the sky's colour; the browser finds it installable", async () => {
  const manifest = await (await fetch(base + "manifest.webmanifest")).json();
  assert.equal(manifest.name, "crowdhop");
  assert.equal(manifest.id, "crowdhop");
  assert.equal(manifest.display, "fullscreen");
  assert.equal(manifest.orientation, "portrait");
  const png = async (src) => decodePng(Buffer.from(await (await fetch(base + src)).arrayBuffer()));
  for (const icon of manifest.icons) {
    const image = await png(icon.src);
    assert.equal(`${image.width}x${image.height}`, icon.sizes, icon.src);
    if (icon.purpose === "maskable") {
      // The launcher's shape cuts the corners off: they are sky, not transparent.
      assert.equal(image.channels === 4 ? image.pixels[3] : 255, 255, "a maskable icon fills its square");
    }
  }
  assert.deepEqual(manifest.icons.map((i) => `${i.sizes} ${i.purpose}`).sort(),
                   ["192x192 any", "512x512 any", "512x512 maskable"]);
  assert.ok(manifest.screenshots.length >= 3);
  for (const shot of manifest.screenshots) {
    const image = await png(shot.src);
    assert.equal(`${image.width}x${image.height}`, shot.sizes, shot.src);
    assert.equal(shot.form_factor, "narrow");
  }

  const { ctx, page, consoleLines } = await openPage("?seed=7");
  // The theme colour (the phone's status bar above the game) is the sky at the top of the
  // first frames, and the page says the same.
  await waitState(page, (s) => s.frames > 5, 5000, "frames");
  const shot = decodePng(await page.screenshot());
  const rows = Math.round(shot.height * 0.03), sum = [0, 0, 0];
  for (let y = 0; y < rows; ++y)
    for (let x = 0; x < shot.width; ++x)
      for (let c = 0; c < 3; ++c) sum[c] += shot.pixels[(y * shot.width + x) * shot.channels + c];
  const sky = sum.map((v) => v / (rows * shot.width));
  const theme = [1, 3, 5].map((i) => parseInt(manifest.theme_color.slice(i, i + 2), 16));
  assert.ok(theme.every((v, i) => Math.abs(v - sky[i]) < 12), `theme ${manifest.theme_color}, sky ${sky}`);
  assert.equal(await page.evaluate(() => document.querySelector('meta[name="theme-color"]').content),
               manifest.theme_color);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await ctx.newCDPSession(page);
  const { errors: manifestErrors } = await cdp.send("Page.getAppManifest");
  assert.deepEqual(manifestErrors, []);
  // A test context is always incognito, which is the one thing that keeps the page from installing.
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((id) => id !== "in-incognito"), []);
  assert.deepEqual(errors(consoleLines), []);
  await ctx.close();
});

// The response of the test server to a request that accepts these encodings (node's own HTTP,
// which leaves the body as it came).
function getRaw(path, acceptEncoding) {
  return new Promise((ok, fail) => {
    http.get(base + path, { headers: { "Accept-Encoding": acceptEncoding } }, (res) => {
      const parts = [];
      res.on("data", (d) => parts.push(d));
      res.on("end", () => ok({ encoding: res.headers["content-encoding"], body: Buffer.concat(parts) }));
    }).on("error", fail);
  });
}

test("the files are served compressed, and the loading screen counts the download up to the first frame", async () => {
  for (const file of ["crowdhop.wasm", "crowdhop.js", "crowdhop.data", "index.html"]) {
    const raw = readFileSync(join(site, file));
    const br = await getRaw(file, "gzip, deflate, br");
    assert.equal(br.encoding, "br", file);
    assert.ok(brotliDecompressSync(br.body).equals(raw), `${file} as brotli`);
    assert.ok(br.body.length < raw.length * 0.6, `${file}: ${br.body.length} of ${raw.length} bytes`);
    const gz = await getRaw(file, "gzip");
    assert.equal(gz.encoding, "gzip", file);
    assert.ok(gunzipSync(gz.body).equals(raw), `${file} as gzip`);
    assert.equal((await getRaw(file, "identity")).encoding, undefined, file);
  }
  // On a slow network the bar moves while the files come in; it is gone with the first frame.
  const ctx = await browser.newContext(phone);
  const page = await ctx.newPage();
  const cdp = await ctx.newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions",
                 { offline: false, latency: 100, downloadThroughput: 3e6 / 8, uploadThroughput: 1e6 / 8 });
  await page.goto(base + "?seed=7", { waitUntil: "commit" });
  const seen = new Set();
  for (let i = 0; i < 600; ++i) {
    const now = await page.evaluate(() => ({
      percent: window.crowdhop && window.crowdhop.loading ? window.crowdhop.loading.percent : -1,
      shown: getComputedStyle(document.getElementById("loading")).opacity === "1",
      bar: document.getElementById("fill").style.width,
      first: !!(window.crowdhop && window.crowdhop.firstFrameMs !== undefined),
    }));
    if (now.first) break;
    if (now.shown && now.percent > 0 && now.percent < 100) seen.add(now.bar);
    await page.waitForTimeout(25);
  }
  assert.ok(seen.size >= 2, `the bar moved through ${[...seen]}`);
  await waitFirstFrame(page);
  const done = await page.evaluate(() => ({ loading: window.crowdhop.loading, running: document.body.classList.contains("running") }));
  assert.equal(done.loading.percent, 100);
  assert.ok(done.running);
  const wasm = await page.evaluate(() => performance.getEntriesByName(new URL("crowdhop.wasm", location.href).href)[0].toJSON());
  assert.ok(wasm.encodedBodySize < wasm.decodedBodySize * 0.5, JSON.stringify(wasm));
  await ctx.close();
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

test("the bot wins a level; a two-finger tap on Next Level stores and plays level 2 once; no drawn frame shows a scene before its first-frame steps", async () => {
  // Every drawn frame's result, level and shown screens, from the page's frame hook.
  const init = () => {
    window.crowdhopDrawn = [];
    window.crowdhop = { onFrame: (f) => window.crowdhopDrawn.push(f) };
  };
  const { ctx, page, consoleLines } = await openPage("?seed=7&autoplay=run", { init });
  const won = await waitState(page, (s) => s.victory && s.targets.NextLevelButton[4], 90000, "a win");
  assert.equal(won.storedLevel, 1, "a win alone stores nothing; Next Level does");
  await page.waitForTimeout(200);
  // Every character of the run's labels and of the victory panel is in the page's font.
  assert.deepEqual((await state(page)).missingGlyphs, []);
  const [x, y] = won.targets.NextLevelButton;
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Input.dispatchTouchEvent", {
    type: "touchStart", touchPoints: [{ x, y, id: 1 }, { x: x + 4, y: y + 2, id: 2 }],
  });
  await page.waitForTimeout(80);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  const next = await waitState(page, (s) => s.levelText === "LEVEL 2" && !s.victory, 5000,
                               "level 2 to be played");
  assert.equal(next.storedLevel, 2);
  await waitState(page, (s) => s.frames > next.frames + 10, 5000, "frames of level 2");
  const drawn = await page.evaluate(() => window.crowdhopDrawn);
  assert.ok(drawn.some((f) => f.level === 2), "frames of level 2 were drawn");
  for (const [i, f] of drawn.entries()) {
    const where = `drawn frame ${i}: ${JSON.stringify(f)}`;
    if (f.shown.includes("VictoryCanvas") || f.shown.includes("Confetti")) assert.ok(f.victory, where);
    if (f.shown.includes("GameOverCanvas")) assert.ok(f.gameOver, where);
    if (f.shown.includes("TutorialUI")) assert.ok(f.level <= 1, where);
  }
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

test("with fixed 1/60 s frames the bot's run logs the same lines and writes the same trace as the native headless run", async () => {
  // The native headless screen (540x960) at one device pixel per CSS pixel.
  const screen = { viewport: { width: 540, height: 960 }, deviceScaleFactor: 1, hasTouch: true };
  const dataDir = mkdtempSync(join(tmpdir(), "crowdhop-web-test-"));
  let expected, expectedTrace;
  try {
    const tracePath = join(dataDir, "trace.jsonl");
    expected = execFileSync(native, ["--headless", "--autoplay", "--attempts", "1", "--seed", "7",
                                     "--data-dir", dataDir, "--trace", tracePath],
                            { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] })
      .split("\n").filter((l) => l !== "");
    expectedTrace = readFileSync(tracePath, "utf8").split("\n").filter((l) => l !== "");
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
  assert.ok(expected.length > 20 && expected.includes("log finish True"), expected.join("|"));
  assert.ok(expectedTrace.length > 300, `${expectedTrace.length} trace lines`);
  const { ctx, page, consoleLines } = await openPage("?seed=7&autoplay=1&fixedStep=1&trace=1", { context: screen });
  await waitState(page, (s) => s.victory || s.gameOver, 90000, "the first result");
  await waitState(page, () => gameLines(consoleLines).length >= expected.length, 10000, "the log lines");
  assert.deepEqual(gameLines(consoleLines).slice(0, expected.length), expected);
  // The native run ends in the frame its result is final; the page plays on from there.
  await waitState(page, (s) => s.engineFrames >= expectedTrace.length, 10000, "the traced frames");
  const trace = (await page.evaluate(() => window.crowdhop.trace())).split("\n").filter((l) => l !== "");
  assert.ok(trace.length >= expectedTrace.length, `${trace.length} of ${expectedTrace.length} trace lines`);
  for (let i = 0; i < expectedTrace.length; ++i)
    assert.equal(trace[i], expectedTrace[i], `trace line ${i + 1}`);
  assert.equal(await page.evaluate(() => window.crowdhop.trace()), "", "the trace ends once");
  await ctx.close();
});
