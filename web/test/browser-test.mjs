// Plays the web build in the system's headless Chromium at a phone's size, with touch, as a
// player would: answers the advert question, buys a road and a car by tapping, reloads,
// restarts the browser, kills it mid-game, damages the save. Screenshots go to --out.
//
//   node web/test/browser-test.mjs [--web build/web] [--out build/web-test] [--kills N]
//                                  [--full-map FILE.db] [--fps-seconds S]
//
// playwright-core drives the Chromium found on PATH; it never downloads a browser.
import { chromium } from 'playwright-core';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const options = parseArguments(process.argv.slice(2));
const webDir = path.resolve(options.web || path.join(repo, 'build/web'));
const outDir = path.resolve(options.out || path.join(repo, 'build/web-test'));
const kills = Number(options.kills ?? 5);
const fpsSeconds = Number(options['fps-seconds'] ?? 10);
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// Software WebGL: headless machines have no GPU.
const browserFlags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
  '--autoplay-policy=user-gesture-required'];
const report = { checks: [], screenshots: [] };
const consoleLog = [];  // every page's console, for build/web-test/console.txt
let failures = 0;

function parseArguments(argv) {
  const result = {};
  for (let i = 0; i < argv.length; ++i) {
    if (!argv[i].startsWith('--')) throw new Error(`unexpected argument ${argv[i]}`);
    result[argv[i].slice(2)] = argv[i + 1];
    ++i;
  }
  return result;
}

function check(ok, what, detail = '') {
  report.checks.push({ ok: !!ok, what, detail });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
  if (!ok) ++failures;
  return !!ok;
}

function chromiumPath() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try { fs.accessSync(file, fs.constants.X_OK); return file; } catch { /* next */ }
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium)');
}

// The built page over HTTP on the loopback address, as any static host would serve it.
// "/blank" is an empty page of the same origin, for reaching the page's storage while the
// game is not running.
function startServer() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream' };
  const server = http.createServer((request, response) => {
    let name = new URL(request.url, 'http://localhost').pathname;
    if (name === '/blank') {
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end('<!doctype html><title>blank</title>');
      return;
    }
    if (name === '/') name = '/index.html';
    const file = path.join(webDir, path.normalize(name));
    if (!file.startsWith(webDir + path.sep)) { response.writeHead(403); response.end(); return; }
    fs.readFile(file, (error, data) => {
      if (error) { response.writeHead(404); response.end(); return; }
      response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- the game, seen through its page -------------------------------------------------

function ask(page, fn, ...args) {
  return page.evaluate(({ fn, args }) => {
    if (typeof Module === 'undefined' || !Module.ccall || !Module.calledRun) return null;
    return JSON.parse(Module.ccall(fn, 'string', args.map(() => 'string'), args));
  }, { fn, args });
}
const dump = (page) => ask(page, 'loopway_dump');
const persistence = (page) => ask(page, 'loopway_persistence');

async function waitFor(page, what, test, seconds = 20) {
  const end = Date.now() + 1000 * seconds;
  let last;
  while (Date.now() < end) {
    try { last = await test(); } catch (e) { last = undefined; }
    if (last) return last;
    await page.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The letterboxed 720 x 1280 frame in the page's CSS pixels.
async function toPage(page, point) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  const scale = Math.min(box.w / 720, box.h / 1280);
  return { x: box.x + (box.w - 720 * scale) / 2 + point.x * scale,
    y: box.y + (box.h - 1280 * scale) / 2 + point.y * scale };
}

// A finger on the button's centre, through the browser's touch events.
async function tapButton(page, name) {
  const centre = await waitFor(page, `button ${name}`, () => ask(page, 'loopway_button', name));
  const at = await toPage(page, centre);
  await page.touchscreen.tap(at.x, at.y);
  await page.waitForTimeout(150);
}

async function screenshot(page, name, description) {
  const file = path.join(outDir, `${name}.png`);
  await page.screenshot({ path: file });
  report.screenshots.push({ file, description });
  return file;
}

// Decodes an 8-bit RGB(A) PNG (what Chromium writes) into its pixels.
function decodePng(buffer) {
  let offset = 8, width = 0, height = 0, channels = 4;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('unexpected PNG format');
    } else if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      pixels[y * stride + x] = (line[x] + predictor) & 255;
    }
  }
  return { width, height, channels, pixels };
}

// A drawn frame has the ground, roads, buttons and text: many colours, no one colour taking
// nearly all of it. A blank or black canvas has one.
function canvasLooksDrawn(file) {
  const { width, height, channels, pixels } = decodePng(fs.readFileSync(file));
  const counts = new Map();
  for (let i = 0; i < width * height; i += 7) {
    const o = i * channels;
    const key = (pixels[o] >> 3) << 10 | (pixels[o + 1] >> 3) << 5 | pixels[o + 2] >> 3;
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  const samples = Math.ceil(width * height / 7);
  const top = Math.max(...counts.values()) / samples;
  return { drawn: counts.size > 50 && top < 0.8, colours: counts.size, top: top.toFixed(2), width, height };
}

function storeNumber(d, key) {
  return d && d.store && typeof d.store[key] === 'number' ? d.store[key] : undefined;
}

// The saved cars: a count per car level ("car1x", "car2x", ...).
function savedCars(d) {
  if (!d || !d.store) return 0;
  return Object.keys(d.store).filter((k) => /^car\d+x$/.test(k)).reduce((n, k) => n + d.store[k], 0);
}

// --- the page's storage, reached from an empty page of the same origin ------------------

async function withBlankPage(context, base, fn, arg) {
  const page = await context.newPage();
  await page.goto(`${base}/blank`);
  const result = await page.evaluate(fn, arg);
  await page.close();
  return result;
}

// The data folder's copy in IndexedDB, as emscripten's IDBFS keeps it: one record a file.
function idbFiles() {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/loopway');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { resolve({}); return; }
      const files = {};
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) { db.close(); resolve(files); return; }
        files[c.key] = c.value.contents ? Array.from(c.value.contents) : null;
        c.continue();
      };
      cursor.onerror = () => reject(cursor.error);
    };
  });
}

function idbPutFile({ name, bytes }) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/loopway', 21);
    open.onupgradeneeded = () => {
      const store = open.result.createObjectStore('FILE_DATA');
      store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const t = db.transaction('FILE_DATA', 'readwrite');
      t.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(bytes) }, name);
      t.oncomplete = () => { db.close(); resolve(true); };
      t.onerror = () => reject(t.error);
    };
  });
}

// --- the runs ------------------------------------------------------------------------

function launch(profile) {
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless: true, args: browserFlags, ...phone,
  });
}

function watchConsole(page, lines) {
  const start = Date.now();
  page.on('console', (m) => {
    lines.push(m.text());
    consoleLog.push(`${((Date.now() - start) / 1000).toFixed(2)} ${m.text()}`);
  });
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
}

async function openGame(context, base, query = '') {
  const page = context.pages()[0] || await context.newPage();
  const lines = [];
  watchConsole(page, lines);
  await page.goto(`${base}/${query}`);
  await waitFor(page, 'the game to start', async () => (await dump(page)) !== null, 60);
  return { page, lines };
}

async function firstGame(base, profile) {
  const context = await launch(profile);
  const { page, lines } = await openGame(context, base);
  await waitFor(page, 'the advert question', () => ask(page, 'loopway_button', 'ConsentYes'));
  await page.waitForTimeout(300);
  await screenshot(page, '1-consent', 'the advert question over the first frame');
  // Headless Chromium lets sound start without a gesture; hold it as a phone's browser does.
  const soundBefore = await page.evaluate(async () => {
    await Module.SDL2.audioContext.suspend();
    return Module.SDL2.audioContext.state;
  });
  await tapButton(page, 'ConsentYes');
  const soundAfter = await waitFor(page, 'sound to start', () => page.evaluate(() =>
    Module.SDL2.audioContext.state === 'running' && 'running'), 5).catch(() => 'not running');
  check(soundBefore !== 'running' && soundAfter === 'running', 'sound starts on the first touch',
    `${soundBefore} before, ${soundAfter} after`);

  await waitFor(page, 'the tutorial', async () => {
    const d = await dump(page);
    return d.scene === 1 && d.state.OnBoarding && d.state.OnBoarding.active && ask(page, 'loopway_button', 'AddRoad');
  });
  await page.waitForTimeout(1200);  // the splash has faded and the hint bobs
  await screenshot(page, '2-tutorial-hint', "the tutorial's first hint: build a road");

  await tapButton(page, 'AddRoad');
  await waitFor(page, 'the road', async () => storeNumber(await dump(page), 'NumOfRoadsUnlocked') >= 1);
  await page.waitForTimeout(6500);  // the camera flies to the road and back
  for (let n = 0; n < 3; ++n) {
    await tapButton(page, 'AddCar');
    await page.waitForTimeout(600);
  }
  const bought = await waitFor(page, 'the cars', async () => {
    const d = await dump(page);
    return savedCars(d) >= 1 && d;
  });
  await page.waitForTimeout(4000);
  await screenshot(page, '3-road-with-cars', 'the first road with the cars bought on it');
  await finishTutorial(page);
  check(storeNumber(bought, 'NumOfRoadsUnlocked') >= 1 && savedCars(bought) >= 1,
    'a road and a car bought by tapping', `roads ${storeNumber(bought, 'NumOfRoadsUnlocked')}, cars ${savedCars(bought)}`);

  await tapButton(page, 'SettingsButton');
  await waitFor(page, 'the settings panel', () => ask(page, 'loopway_button', 'SettingsClose'));
  await page.waitForTimeout(600);
  await screenshot(page, '4-settings', 'the settings panel');
  await tapButton(page, 'SettingsClose');

  await rewardedAdvert(page);
  await hiddenTab(page);

  await waitFor(page, 'the save to reach IndexedDB', async () => (await persistence(page)).idle, 10);
  const saved = await dump(page);
  const stats = await persistence(page);
  const drawn = canvasLooksDrawn(await screenshot(page, '5-before-reload', 'the game before the reload'));
  check(drawn.drawn, 'the canvas is drawn before the reload', `${drawn.colours} colours, top ${drawn.top}`);
  return { context, page, lines, saved, stats };
}

// The tutorial's last steps, as new_player.txt plays them: merge, then a tap.
async function finishTutorial(page) {
  await waitFor(page, 'the tutorial to end', async () => {
    const d = await dump(page);
    if (!d.state.OnBoarding || !d.state.OnBoarding.active) return true;
    if (await ask(page, 'loopway_button', 'Merge')) await tapButton(page, 'Merge');
    else if (d.state.OnBoarding.currentState === 3) {
      const at = await toPage(page, { x: 360, y: 640 });
      await page.touchscreen.tap(at.x, at.y);
    }
    await page.waitForTimeout(500);
    return false;
  }, 40);
  check(true, 'the tutorial plays through by touch');
  await page.waitForTimeout(1500);
}

// The x3 cash offer after the tutorial, claimed for a video: the simulated advert SDK loads
// it, shows it full screen with its countdown, and the multiplier starts when it ends.
async function rewardedAdvert(page) {
  await waitFor(page, 'the x3 cash offer', () => ask(page, 'loopway_button', 'Claim'), 30);
  await page.waitForTimeout(800);
  await tapButton(page, 'Claim');
  await waitFor(page, 'the advert', async () => (await dump(page)).state.UIManager, 5);
  await page.waitForTimeout(1500);
  await screenshot(page, '9-advert', 'the simulated rewarded advert, full screen with its countdown');
  const paid = await waitFor(page, 'the multiplier', async () => {
    const d = await dump(page);
    return d.state.UIManager.isCashMultiplierActive && d;
  }, 30).catch(() => null);
  check(paid, 'a rewarded advert plays in the page and pays: x3 cash runs',
    paid ? `multiplier ${paid.state.UIManager.multiplierSeconds}` : 'never started');
}

// A hidden tab stands still: no game time passes, the sound is suspended, and what is
// unsaved is copied out at once.
async function hiddenTab(page) {
  const setHidden = (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => hidden ? 'hidden' : 'visible' });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const t0 = (await dump(page)).time;
  await page.waitForTimeout(700);
  const t1 = (await dump(page)).time;
  const sound = await page.evaluate(() => Module.SDL2.audioContext.state);
  const saved = (await persistence(page)).idle;
  await setHidden(false);
  await page.waitForTimeout(500);
  const t2 = (await dump(page)).time;
  const soundBack = await page.evaluate(() => Module.SDL2.audioContext.state);
  check(t1 === t0 && t2 > t1, 'a hidden tab pauses the game and a shown one resumes it', `time ${t0} -> ${t1} hidden, ${t2} shown`);
  check(sound === 'suspended' && soundBack === 'running', 'a hidden tab suspends the sound', `${sound} hidden, ${soundBack} shown`);
  check(saved, 'hiding the tab copies the save out');
}

function sameProgress(before, after, what) {
  const keys = ['NumOfRoadsUnlocked', 'NumOfStatesUnlocked'];
  const detail = keys.map((k) => `${k} ${storeNumber(before, k)} -> ${storeNumber(after, k)}`).join(', ') +
    `, cars ${savedCars(before)} -> ${savedCars(after)}`;
  check(keys.every((k) => storeNumber(after, k) === storeNumber(before, k)) &&
    savedCars(after) === savedCars(before) && savedCars(after) >= 1 &&
    storeNumber(after, 'Money') >= storeNumber(before, 'Money') - 1e-3, what, detail);
}

async function resumedGame(page, lines, saved, name, what) {
  const restored = await dump(page);
  sameProgress(saved, restored, `${what}: the road and the cars are still in the save`);
  const onMap = await waitFor(page, 'the cars on the map', async () => {
    const d = await dump(page);
    return d.scene === 1 && d.state.Traffic && d.state.Traffic.carsOnMap >= savedCars(saved) && d;
  }, 30).catch(() => null);
  check(onMap && onMap.state.RoadsManager.noOfUnlockedRoads >= 1, `${what}: the road and the cars are back on the map`,
    onMap ? `roads ${onMap.state.RoadsManager.noOfUnlockedRoads}, cars on the map ${onMap.state.Traffic.carsOnMap}` : 'never');
  check(!(await ask(page, 'loopway_button', 'ConsentYes')), `${what}: the advert question is not asked again`);
  await page.waitForTimeout(2500);
  const drawn = canvasLooksDrawn(await screenshot(page, name, `the game ${what}`));
  check(drawn.drawn, `${what}: the canvas is not blank`, `${drawn.colours} colours, top ${drawn.top}`);
  const errors = lines.filter((l) => l.startsWith('pageerror'));
  check(errors.length === 0, `${what}: no script errors`, errors.join('; '));
}

// The browser killed at a random moment while cars earn: what comes back is a state the
// game had committed, no older than the most the save can lag behind.
async function killRuns(base, profile, count) {
  const results = [];
  for (let round = 0; round < count; ++round) {
    const debugDir = fs.mkdtempSync(path.join(os.tmpdir(), 'loopway-cdp-'));
    const browser = spawn(chromiumPath(), ['--headless=new', ...browserFlags, `--user-data-dir=${profile}`,
      '--remote-debugging-port=0', '--window-size=390,844', 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
    const endpoint = await new Promise((resolve, reject) => {
      let text = '';
      browser.stderr.on('data', (chunk) => {
        text += chunk;
        const m = /DevTools listening on (ws:\S+)/.exec(text);
        if (m) resolve(m[1]);
      });
      browser.on('exit', () => reject(new Error('chromium ended before it listened')));
    });
    const connected = await chromium.connectOverCDP(endpoint);
    const page = connected.contexts()[0].pages()[0] || await connected.contexts()[0].newPage();
    await page.goto(`${base}/`);
    await waitFor(page, 'the game', async () => { const d = await dump(page); return d && d.scene === 1; }, 60);
    // Kill within a few frames of a commit: the moment the save is most at risk.
    const history = [];
    const start = Date.now();
    let killAt = 0;
    while (Date.now() - start < 20000) {
      const d = await dump(page);
      const now = Date.now();
      history.push({ at: now, money: storeNumber(d, 'Money'), time: d.time });
      const n = history.length;
      if (!killAt && now - start > 1000 && n > 1 && history[n - 1].money !== history[n - 2].money)
        killAt = now + Math.random() * 80;
      if (killAt && now >= killAt) break;
    }
    const runFor = Date.now() - start;
    const changes = history.filter((h, i) => i > 0 && h.money !== history[i - 1].money).length;
    const killedAt = Date.now();
    browser.kill('SIGKILL');
    await new Promise((resolve) => browser.once('exit', resolve));
    fs.rmSync(debugDir, { recursive: true, force: true });

    const context = await launch(profile);
    const after = await openGame(context, base);
    const restored = storeNumber(await dump(after.page), 'Money');
    await context.close();
    // The newest sample that shows the restored balance; the progress after it is lost.
    let held = -1;
    for (let i = history.length - 1; i >= 0; --i) if (Math.abs(history[i].money - restored) < 1e-3) { held = i; break; }
    const newer = history.length && restored > history[history.length - 1].money;
    const lostMs = newer ? 0 : held >= 0 ? killedAt - history[held].at : Infinity;
    results.push({ restored, lostMs, changes });
    console.log(`     kill ${round + 1}: after ${Math.round(runFor)} ms (${(history.at(-1).time - history[0].time).toFixed(1)} s of game, ` +
      `${changes} balance changes), balance ${restored} restored, at most ${lostMs === Infinity ? '?' : Math.round(lostMs)} ms lost`);
  }
  const worst = Math.max(...results.map((r) => r.lostMs));
  check(results.every((r) => Number.isFinite(r.lostMs)), `${count} kills of the browser: each brings back a balance the game had committed`);
  check(results.every((r) => r.changes > 0), 'the balance changed while each kill run played');
  return worst;
}

async function secretsRun(base) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'loopway-secrets-'));
  const context = await launch(profile);
  const { page, lines } = await openGame(context, base, '?logs');
  await waitFor(page, 'the advert question', () => ask(page, 'loopway_button', 'ConsentYes'));
  await tapButton(page, 'ConsentYes');
  await page.waitForTimeout(4000);
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
  const ids = JSON.parse(fs.readFileSync(path.join(repo, 'assets/GameIdsFile.json'), 'utf8')).id;
  const secrets = ids.flatMap((r) => [r.gameKey_GameAnaytics, r.secretKey_GameAnaytics, r.appToken_Airbridge]).filter(Boolean);
  const text = lines.join('\n');
  const leaked = secrets.filter((s) => text.includes(s));
  check(lines.some((l) => l.includes(':* GameAnalytics Initialized!')) && lines.some((l) => l.includes('Firebase is ready')),
    'with ?logs the simulated SDKs start and log in the page', `${lines.length} console lines`);
  check(leaked.length === 0, "no secret of the identifier file reaches the page's console", leaked.join(', '));
}

async function damagedSave(base, profile) {
  const context = await launch(profile);
  await withBlankPage(context, base, idbPutFile, { name: '/loopway/progress.db', bytes: Array.from(Buffer.from('this is not a database, it only looks like one '.repeat(30))) });
  const { page, lines } = await openGame(context, base);
  const asked = await waitFor(page, 'a fresh game', () => ask(page, 'loopway_button', 'ConsentYes')).catch(() => null);
  check(asked, 'a damaged save starts a fresh game (the advert question again)');
  check(lines.some((l) => /is not a readable database.*moved it to/.test(l)), 'the player is told the save was moved aside',
    lines.find((l) => l.includes('readable database')) || 'no message');
  await page.waitForTimeout(1000);
  await context.close();
  const check2 = await launch(profile);
  const files = await withBlankPage(check2, base, idbFiles);
  await check2.close();
  const moved = Object.keys(files).filter((k) => k.startsWith('/loopway/progress.db.corrupt-'));
  check(moved.length === 1 && Buffer.from(files[moved[0]]).toString().startsWith('this is not a database'),
    'the damaged file is kept in the page storage under a name that says so', moved.join(', '));
}

async function fullMapFps(base, dbFile) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'loopway-full-'));
  const context = await launch(profile);
  await withBlankPage(context, base, idbPutFile, { name: '/loopway/progress.db', bytes: Array.from(fs.readFileSync(dbFile)) });
  const { page } = await openGame(context, base);
  if (await waitFor(page, 'the advert question', () => ask(page, 'loopway_button', 'ConsentYes'), 10).catch(() => null))
    await tapButton(page, 'ConsentYes');
  // The saved cars come back onto the roads one by one.
  await waitFor(page, 'every saved car on the map', async () => {
    const d = await dump(page);
    return d.scene === 1 && d.state.Traffic.carsOnMap >= d.state.CarSpawnerManager.currentNoOfCars;
  }, 120);
  await page.waitForTimeout(1000 * fpsSeconds);
  const frames = await ask(page, 'loopway_frames');
  const d = await dump(page);
  for (let n = 0; n < 3 && await ask(page, 'loopway_button', 'NoThanks'); ++n) {
    await tapButton(page, 'NoThanks');  // an offer popup would hide the map
    await page.waitForTimeout(800);
  }
  await screenshot(page, '6-full-map', 'the full map: every station and road, the car cap');
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
  console.log(`     full map: ${d.state.Traffic.carsOnMap} cars, ${d.state.RoadsManager.noOfUnlockedRoads} roads: ` +
    `${frames.fps.toFixed(1)} fps, our work ${frames.medianWorkMs.toFixed(2)} ms (p95 ${frames.p95WorkMs.toFixed(2)}), ` +
    `renderer calls ${frames.medianDriverMs.toFixed(2)} ms, ${frames.renderer}`);
  return { ...frames, cars: d.state.Traffic.carsOnMap };
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  for (const f of ['index.html', 'loopway.js', 'loopway.wasm', 'loopway.data'])
    if (!fs.existsSync(path.join(webDir, f))) throw new Error(`${webDir}/${f} is missing: run bash scripts/web.sh`);
  const server = await startServer();
  const base = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'loopway-profile-'));
  try {
    console.log(`browser test of ${webDir} in ${chromiumPath()}, ${phone.viewport.width} x ${phone.viewport.height} at ${phone.deviceScaleFactor}x with touch`);
    const first = await firstGame(base, profile);
    report.persistence = first.stats;

    await first.page.reload();
    await waitFor(first.page, 'the game after the reload', async () => (await dump(first.page)) !== null, 60);
    await resumedGame(first.page, first.lines, first.saved, '7-after-reload', 'after a reload');
    await first.context.close();

    const again = await launch(profile);
    const second = await openGame(again, base);
    await resumedGame(second.page, second.lines, first.saved, '8-after-browser-restart', 'after a browser restart');
    report.persistence2 = await persistence(second.page);
    await again.close();

    if (kills > 0) {
      // A busy map earns all the time, so a kill always lands among commits.
      let killProfile = profile;
      if (options['full-map']) {
        killProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'loopway-kill-'));
        const seeding = await launch(killProfile);
        await withBlankPage(seeding, base, idbPutFile, { name: '/loopway/progress.db', bytes: Array.from(fs.readFileSync(options['full-map'])) });
        await seeding.close();
      }
      report.worstLostMs = await killRuns(base, killProfile, kills);
      if (killProfile !== profile) fs.rmSync(killProfile, { recursive: true, force: true });
    }
    await secretsRun(base);
    await damagedSave(base, profile);
    if (options['full-map']) report.fullMap = await fullMapFps(base, options['full-map']);
  } catch (error) {
    check(false, 'the run went through', error.stack || String(error));
  } finally {
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const worstWait = Math.max(report.persistence?.worstWaitMs ?? 0, report.persistence2?.worstWaitMs ?? 0);
  const startUp = Math.max(report.persistence?.startUpWorstWaitMs ?? 0, report.persistence2?.startUpWorstWaitMs ?? 0);
  const flush = Math.max(report.persistence?.worstFlushMs ?? 0, report.persistence2?.worstFlushMs ?? 0);
  console.log(`     longest a committed write waited for IndexedDB in play: ${worstWait.toFixed(1)} ms ` +
    `(one copy took at most ${flush.toFixed(1)} ms; while the page starts: ${startUp.toFixed(1)} ms)` +
    (report.worstLostMs !== undefined ? `; most progress lost by a killed browser: ${Math.round(report.worstLostMs)} ms` : ''));
  fs.writeFileSync(path.join(outDir, 'report.json'), JSON.stringify(report, null, 2));
  fs.writeFileSync(path.join(outDir, 'console.txt'), consoleLog.join('\n') + '\n');
  const passed = report.checks.filter((c) => c.ok).length;
  console.log(`browser: ${passed} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}

main();
