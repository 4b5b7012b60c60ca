// The browser build played in headless Chromium at a phone's viewport, with touch: the menu,
// a race started by a real touch and ridden by the scripted rider, a pad through the page's
// Gamepad API and the phone's vibration, saves that outlive a reload, a UI script's verdict,
// one tab at a time, and a start without a network.
//
//   node --test web/test/browser.test.mjs     (after scripts/build-web; scripts/test runs it)
//
// REVLINE_WEB_ROOT: the built page (build-web/www); REVLINE_WEB_SHOTS: where screenshots go;
// REVLINE_CHROMIUM: the browser (else chromium on PATH); REVLINE_NATIVE: the desktop game, to
// hold the page's race against its `sim race`; REVLINE_SERVER_BINARY and REVLINE_BOT_BINARY:
// revline-server and revline-bot, for an online race against a desktop bot over WebSocket.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { findChromium, startServer } from './support.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const root = process.env.REVLINE_WEB_ROOT || join(repo, 'build-web/www');
const shots = process.env.REVLINE_WEB_SHOTS || join(repo, 'build-web/shots');
const phone = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
const small = { viewport: { width: 480, height: 270 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true };
// For a run whose frames are fixed steps of game time: software WebGL draws few pixels quickly.
const tiny = { viewport: { width: 320, height: 180 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true };

// No test may hang the suite: each gives up after this long.
const kTestTimeout = 8 * 60 * 1000;

let server, browser, base;
const timings = {};

before(async () => {
  mkdirSync(shots, { recursive: true });
  server = await startServer(root);
  base = `http://127.0.0.1:${server.port}/`;
  browser = await chromium.launch({
    executablePath: findChromium(),
    // No --disable-gpu: it would take WebGL away. The rest keeps Chromium off the network.
    args: ['--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync',
      '--disable-quic'],
  });
});

after(async () => {
  await browser?.close();
  server?.stop();
  if (Object.keys(timings).length) console.log('web timings: ' + JSON.stringify(timings));
});

async function open(context, query = '') {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (/error|abort/i.test(m.text()) && m.type() === 'error') problems.push(m.text()); });
  page.problems = problems;
  await page.goto(base + query);
  return page;
}

// Waits for `what` (evaluated in the page) to be truthy; fails with the page's own story.
async function until(page, what, seconds, arg) {
  try {
    await page.waitForFunction(what, arg, { timeout: seconds * 1000, polling: 100 });
  } catch (e) {
    const seen = await page.evaluate(() => ({ state: window.revline?.state, error: window.revline?.error,
      coins: window.revline?.coins, exit: window.revline?.scriptExit })).catch(() => ({}));
    throw new Error(`waited ${seconds} s for ${what}: page ${JSON.stringify(seen)}, errors ${JSON.stringify(page.problems)}`);
  }
}

const menuUp = () => window.revline && window.revline.interactive && window.revline.state === 'PlayState';

async function tapText(page, text) {
  const box = await page.evaluate((t) => window.revline.rectOf(t), text);
  assert.ok(box, `no control shows "${text}"`);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

test('the play menu comes up at a phone viewport, with the starting purse; GARAGE opens the garage; turning the phone is followed', { timeout: kTestTimeout }, async () => {
  const context = await browser.newContext(phone);
  const page = await open(context);
  await until(page, menuUp, 30);
  timings.navigationToMenuMs = Math.round(await page.evaluate(() => window.revline.timings.interactiveMs));
  const purse = await page.evaluate(() => [window.revline.coins, window.revline.medals]);
  assert.deepEqual(purse, [10000, 50]);
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  assert.deepEqual(size, [1830, 824], 'the canvas is drawn at the device pixel ratio');
  await page.waitForTimeout(500);
  await page.screenshot({ path: join(shots, 'menu.png') });
  await tapText(page, 'GARAGE');
  await until(page, () => window.revline.state === 'GarageState' && window.revline.rectOf('ITEMS') !== null, 30);
  await page.screenshot({ path: join(shots, 'garage.png') });
  // Held upright the phone gets the turn-your-phone screen; turned back, the game again, the
  // canvas following the new size each time.
  const turnShown = () => getComputedStyle(document.getElementById('turn')).display !== 'none';
  assert.equal(await page.evaluate(turnShown), false);
  await page.setViewportSize({ width: 412, height: 915 });
  await until(page, turnShown, 5);
  await until(page, () => document.getElementById('canvas').width === 824, 10);
  await page.setViewportSize({ width: 915, height: 412 });
  await until(page, () => document.getElementById('canvas').width === 1830, 10);
  assert.equal(await page.evaluate(turnShown), false);
  assert.equal(await page.evaluate(() => window.revline.state), 'GarageState');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('a touch on BATTLE RACE starts a race; the scripted rider finishes it, is paid, and a reload keeps the coins', { timeout: kTestTimeout }, async () => {
  const context = await browser.newContext(phone);
  const page = await open(context, '?driver=builtin:good&seed=1');
  await until(page, menuUp, 30);
  await tapText(page, 'BATTLE RACE');
  await until(page, () => window.revline.state === 'GamePlayState', 10);
  // The first touch asked for full screen and unlocked the sound.
  assert.deepEqual(await page.evaluate(() => [window.revline.fullscreenAsked, window.revline.audioUnlocked]), [true, true]);
  await page.waitForTimeout(6000);
  await page.screenshot({ path: join(shots, 'race.png') });
  await until(page, () => window.revline.raceFinished, 240);
  const paid = await page.evaluate(() => window.revline.coins);
  assert.ok(paid > 10000, `the race paid nothing (${paid} coins)`);
  await until(page, () => !window.revline.saving && window.revline.persisted > 0, 10);
  await page.reload();
  await until(page, menuUp, 30);
  assert.equal(await page.evaluate(() => window.revline.coins), paid, 'the coins after a reload');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('two fingers hold the clutch and the gas at once, and both let go', { timeout: kTestTimeout }, async () => {
  const context = await browser.newContext(small);
  const page = await open(context, '?no-msaa&no-shadows');
  await until(page, menuUp, 30);
  await tapText(page, 'BATTLE RACE');
  await until(page, () => window.revline.rectOf('FIGHT') !== null, 20);
  await tapText(page, 'FIGHT');
  await until(page, () => window.revline.rectOf('CLUTCH') !== null && window.revline.rectOf('GAS') !== null, 20);
  const middle = (r) => ({ x: r.x + r.width / 2, y: r.y + r.height / 2 });
  const [clutch, gas] = await page.evaluate(() => [window.revline.rectOf('CLUTCH'), window.revline.rectOf('GAS')]);
  // Both fingers go down in one touch event, as a player's two thumbs do.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart',
    touchPoints: [{ ...middle(clutch), id: 1 }, { ...middle(gas), id: 2 }] });
  await until(page, () => window.revline.controls.clutch && window.revline.controls.gas, 10);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await until(page, () => !window.revline.controls.clutch && !window.revline.controls.gas, 10);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('the sound plays after the first touch and is silent while the tab is hidden', { timeout: kTestTimeout }, async () => {
  const context = await browser.newContext({ ...small, serviceWorkers: 'block' });
  const page = await open(context, '?no-msaa&no-shadows');
  await until(page, menuUp, 30);
  // (Headless Chromium lets sound play before any gesture, so the unlocking itself is not seen.)
  await page.touchscreen.tap(240, 135);
  await until(page, () => window.revline.audioUnlocked && window.revline.audioState === 'running', 10);
  // What the browser does when the player switches tabs, and back.
  const visibility = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await visibility(true);
  await until(page, () => window.revline.audioState === 'suspended', 10);
  await visibility(false);
  await until(page, () => window.revline.audioState === 'running', 10);
  await context.close();
});

test('a tap on the name field brings up the keyboard, and what a phone keyboard types reaches the field', { timeout: kTestTimeout }, async () => {
  const context = await browser.newContext({ ...small, serviceWorkers: 'block' });
  const page = await open(context, '?no-msaa&no-shadows');
  await until(page, menuUp, 30);
  await tapText(page, 'NAME & NATION');
  await until(page, () => window.revline.rectOf('ID:') !== null, 10);
  await tapText(page, 'ID:');
  await until(page, () => document.activeElement && document.activeElement.id === 'typing', 10);
  // A desktop's keys, one game frame apart: the field reads a key's press once a frame, and a
  // software-drawn page can take a quarter of a second a frame.
  const nextFrame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  for (let i = 0; i < 8; i++) {
    await page.keyboard.press('Backspace');
    await nextFrame();
  }
  // Emptied, the field shows its placeholder (the top bar keeps showing the saved name).
  await until(page, () => window.revline.rectOf('Type your name') !== null, 10);
  // Text that comes without key presses, as an on-screen keyboard's or an input method's does.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.insertText', { text: 'Ana Ç' });
  await until(page, () => window.revline.rectOf('Ana Ç') !== null, 10);
  await page.keyboard.type('Bo');  // a desktop's keys again: each letter once
  await until(page, () => window.revline.rectOf('Ana ÇBo') !== null, 10);
  assert.equal(await page.evaluate(() => window.revline.rectOf('BBoo')), null);
  await tapText(page, 'DONE');
  await until(page, () => window.revline.rectOf('OK') !== null, 10);
  await tapText(page, 'OK');
  await until(page, () => document.activeElement === null || document.activeElement.id !== 'typing', 10);
  await context.close();
});

// A pad the page's own Gamepad API reports (as a browser does for a real one, in the standard
// layout), pressed and let go a few of the game's frames apart; and the phone's vibration, seen.
function fakePadAndVibration() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const pad = { id: 'Test Pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
    timestamp: performance.now(), axes: [0, 0, 0, 0], buttons };
  Object.defineProperty(navigator, 'getGamepads', { configurable: true, value: () => [pad, null, null, null] });
  window.testPad = {
    set(button, down) {
      buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp = performance.now();
    },
  };
  addEventListener('load', () => {
    const e = new Event('gamepadconnected');
    e.gamepad = pad;
    dispatchEvent(e);
  });
  window.vibrations = [];
  Object.defineProperty(navigator, 'vibrate', { configurable: true, value: (pattern) => { window.vibrations.push(pattern); return true; } });
}

// The standard layout's buttons.
const pad = { a: 0, b: 1, rt: 7, dpdown: 13, dpright: 15 };

async function gameFrames(page, n = 3) {
  for (let i = 0; i < n; i++) await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

async function padPress(page, button) {
  await page.evaluate((b) => window.testPad.set(b, true), button);
  await gameFrames(page);
  await page.evaluate((b) => window.testPad.set(b, false), button);
  await gameFrames(page);
}

test('a pad works the menus and rides, and a gear change vibrates the phone unless VIBRATION is off', { timeout: kTestTimeout }, async () => {
  for (const vibration of [true, false]) {
    const context = await browser.newContext({ ...small, serviceWorkers: 'block' });
    await context.addInitScript(fakePadAndVibration);
    const page = await open(context, '?no-msaa&no-shadows');
    await until(page, menuUp, 30);
    // SETTINGS by touch (a browser vibrates only for a page the player has touched), VIBRATION
    // switched off or left on, and closed with the pad's B.
    await until(page, () => window.revline.rectOf('SETTINGS') !== null, 10);
    await tapText(page, 'SETTINGS');
    await until(page, () => window.revline.rectOf('DEFAULTS') !== null, 10);
    if (!vibration) {
      await tapText(page, 'ON');  // VIBRATION's, the first of the two
      await until(page, () => window.revline.rectOf('OFF') !== null, 10);
    }
    await padPress(page, pad.b);
    await until(page, () => window.revline.rectOf('DEFAULTS') === null, 10);
    // The d-pad shows the focus frame and moves it to BATTLE RACE; A presses it.
    await padPress(page, pad.dpdown);
    await until(page, () => window.revline.focused !== null, 10);
    for (let i = 0; i < 8 && !(await page.evaluate(() => (window.revline.focused || '').includes('BATTLE RACE'))); i++) {
      await padPress(page, i % 2 ? pad.dpdown : pad.dpright);
    }
    assert.match(await page.evaluate(() => window.revline.focused), /BATTLE RACE/);
    await padPress(page, pad.a);
    await until(page, () => window.revline.state === 'GamePlayState' && window.revline.rectOf('FIGHT') !== null, 20);
    // On the line A is FIGHT; then the right trigger is the gas and A shifts up.
    await until(page, () => (window.revline.focused || '').includes('FIGHT'), 10);
    await padPress(page, pad.a);
    await until(page, () => window.revline.rectOf('FIGHT') === null && window.revline.gear !== null, 20);
    await page.evaluate((b) => window.testPad.set(b, true), pad.rt);
    await until(page, () => window.revline.controls.gas, 10);
    const gear = await page.evaluate(() => window.revline.gear);
    await padPress(page, pad.a);
    await until(page, (g) => window.revline.gear === g + 1, 10, gear);
    await gameFrames(page);
    const felt = await page.evaluate(() => window.vibrations);
    if (vibration) {
      assert.deepEqual(felt.slice(0, 1), [90], 'the gear change\'s pulse');
    } else {
      assert.deepEqual(felt, [], 'vibration is off');
    }
    assert.deepEqual(page.problems, []);
    await context.close();
  }
});

test('a UI script runs in the page and its exit code reaches scriptExit', { timeout: kTestTimeout }, async () => {
  const cases = [
    { name: 'passes', script: 'wait-state PlayState\ntap "GARAGE"\nwait-state GarageState\n', exit: 0 },
    { name: 'an expectation fails', script: 'wait-state PlayState\nexpect-state GarageState\n', exit: 3 },
    { name: 'malformed', script: 'wait-state PlayState\ntap-sideways "GARAGE"\n', exit: 2 },
  ];
  // A script's frames are fixed steps of game time: a small, plain picture keeps them quick
  // under the software WebGL of a machine without a GPU. Scripts come from the network, not
  // from the service worker.
  const context = await browser.newContext({ ...small, serviceWorkers: 'block' });
  for (const c of cases) {
    await context.route('**/script.txt', (route) => route.fulfill({ contentType: 'text/plain', body: c.script }));
    const page = await open(context, '?no-msaa&no-shadows&ui-script=script.txt');
    await until(page, () => window.revline.scriptExit !== null, 60);
    assert.equal(await page.evaluate(() => window.revline.scriptExit), c.exit, c.name);
    await page.close();
    await context.unroute('**/script.txt');
  }
  await context.close();
});

test('saves the browser refuses to store are told like any failed save', { timeout: kTestTimeout }, async () => {
  const context = await browser.newContext({ ...small, serviceWorkers: 'block' });
  // A browser whose storage is switched off (as some private windows have it).
  await context.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { get: () => ({ open() { throw new Error('storage is off'); } }) });
  });
  const page = await open(context, '?no-msaa&no-shadows');
  await until(page, () => window.revline.state === 'PlayState' && window.revline.rectOf('OK') !== null, 30);
  assert.equal(await page.evaluate(() => window.revline.persisted), 0);
  await context.close();
});

test('a second tab is told the game is already open, and starts once the first is closed', { timeout: kTestTimeout }, async () => {
  const context = await browser.newContext(phone);
  const first = await open(context);
  await until(first, menuUp, 30);
  const second = await open(context);
  await until(second, () => window.revline.error !== null, 10);
  assert.match(await second.evaluate(() => window.revline.error), /already open in another tab/);
  assert.equal(await second.evaluate(() => window.revline.state), null, 'the second tab runs no game');
  assert.equal(await first.evaluate(() => window.revline.state), 'PlayState');
  await first.close();
  await until(second, menuUp, 30);
  await context.close();
});

test('the game starts again without a network once it has been opened', { timeout: kTestTimeout }, async () => {
  const context = await browser.newContext(phone);
  const page = await open(context);
  await until(page, menuUp, 30);
  await page.evaluate(() => navigator.serviceWorker.ready.then((r) => new Promise((done) => {
    const worker = r.active || r.installing || r.waiting;
    if (worker.state === 'activated') return done();
    worker.addEventListener('statechange', () => { if (worker.state === 'activated') done(); });
  })));
  await page.close();
  await context.setOffline(true);
  const again = await open(context);
  await until(again, menuUp, 30);
  await context.close();
});

test('a race ridden in the page ends as the same race does on the desktop', { skip: !process.env.REVLINE_NATIVE, timeout: kTestTimeout }, async () => {
  const native = JSON.parse(execFileSync(process.env.REVLINE_NATIVE, ['sim', 'race', '--bike', '0', '--mission', 'battle:1',
    '--driver', 'builtin:good', '--seed', '1', '--json'], { encoding: 'utf8' })).raceResult;
  // The desktop tool's frames are 1/60 s of game time: the page's are made the same.
  const context = await browser.newContext(tiny);
  const page = await open(context,
    '?race&frame-time=0.016666667&mission=battle:1&bike=0&driver=builtin:good&seed=1&no-msaa&no-shadows');
  await until(page, () => window.revline.raceResult !== null, 300);
  const web = await page.evaluate(() => window.revline.raceResult);
  timings.sameRace = { web, native };
  assert.deepEqual(web, native);
  await context.close();
});

// The server's WebSocket listener, when this revline-server has one.
function serverSpeaksWebSocket() {
  const server = process.env.REVLINE_SERVER_BINARY;
  if (!server || !process.env.REVLINE_BOT_BINARY) return false;
  try {
    return execFileSync(server, ['--help'], { encoding: 'utf8' }).includes('--ws-port');
  } catch { return false; }
}

async function waitForFile(file, seconds) {
  for (let i = 0; i < seconds * 20 && !(existsSync(file) && readFileSync(file, 'utf8').trim()); i++) {
    await new Promise((r) => setTimeout(r, 50));
  }
  return existsSync(file) ? readFileSync(file, 'utf8').trim() : '';
}

test('a UI script in the page joins a desktop bot\'s friend room over WebSocket and races it for the stake',
  { skip: !serverSpeaksWebSocket(), timeout: kTestTimeout }, async () => {
    const work = mkdtempSync(join(tmpdir(), 'revline-web-online-'));
    const children = [];
    try {
      const server = spawn(process.env.REVLINE_SERVER_BINARY, ['--host', '127.0.0.1', '--port', '0', '--port-file',
        join(work, 'port'), '--ws-port', '0', '--ws-port-file', join(work, 'ws-port')], { stdio: 'ignore' });
      children.push(server);
      const port = await waitForFile(join(work, 'port'), 10);
      const wsPort = await waitForFile(join(work, 'ws-port'), 10);
      assert.ok(port && wsPort, 'revline-server did not start');
      const bot = spawn(process.env.REVLINE_BOT_BINARY, ['play', '--server', `127.0.0.1:${port}`, '--data-dir',
        join(work, 'bot'), '--host', 'friend', '--driver', 'builtin:good', '--bet', '500', '--races', '1',
        '--timeout', '240'], { stdio: ['ignore', 'pipe', 'inherit'] });
      children.push(bot);
      const lines = [];
      let text = '';
      bot.stdout.on('data', (chunk) => {
        text += chunk;
        for (let at; (at = text.indexOf('\n')) >= 0; text = text.slice(at + 1)) if (text.slice(0, at).trim()) lines.push(JSON.parse(text.slice(0, at)));
      });
      const botExit = new Promise((done) => bot.on('exit', done));
      for (let i = 0; i < 300 && !lines.length; i++) await new Promise((r) => setTimeout(r, 100));
      assert.ok(lines[0]?.roomId, 'the bot hosted no friend room');
      const script = ['wait-state PlayState 10', 'tap "FRIEND ROOM"', 'expect-text "JOIN ROOM"', 'wait 1',
        'tap-path Menu Canvas/Play State Pannel/Friend Room/Panel/Room Id Input Field', `type "${lines[0].roomId}"`,
        'tap "JOIN ROOM"', 'wait-state InRoomState 30', 'tap "READY"', 'wait-state GamePlayState 60', 'wait 45', ''].join('\n');
      const context = await browser.newContext({ ...small, serviceWorkers: 'block' });
      await context.route('**/online.txt', (route) => route.fulfill({ contentType: 'text/plain', body: script }));
      const page = await open(context, `?no-msaa&no-shadows&driver=builtin:good&server=ws://127.0.0.1:${wsPort}&ui-script=online.txt`);
      await until(page, () => window.revline.scriptExit !== null, 240);
      assert.equal(await page.evaluate(() => window.revline.scriptExit), 0);
      assert.equal(await botExit, 0, 'the bot\'s race did not end well');
      const race = lines[1];
      assert.ok(race, 'the bot reported no race');
      // What the bot won the page paid, and the other way round.
      const coins = await page.evaluate(() => window.revline.coins);
      assert.equal(coins, 10000 - (race.coinsAfter - race.coinsBefore));
      await context.close();
    } finally {
      for (const child of children) child.kill();
      rmSync(work, { recursive: true, force: true });
    }
  });
