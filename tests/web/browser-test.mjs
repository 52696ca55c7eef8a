// The browser test of the web build: Debian's Chromium, headless, driven by playwright-core, loads
// the page from quorbital-backend on 127.0.0.1 at a phone's size (touch) and at a tall desktop
// size (mouse). In each: the game starts, a tap on the coin buy button buys a block, a drag puts it
// on the board, the coin text changes, a reload finds the board kept, a hidden page pauses, the
// console shows no error, and the canvas looks like the desktop window's screenshot of the same
// moment within a tolerance. Two pages in one browser share one saved game: only one plays at a
// time, the game moves between them on the player's word, and no page's progress is lost.
//
//   node browser-test.mjs --backend build/quorbital-backend --page build-web/web
//                         [--desktop build/quorbital] [--out DIR] [--measure]
// --desktop: the desktop program whose screenshot (under xvfb-run) the canvas is compared with.
// --only play|tabs: runs only the one-page cases or only the two-page case.
// --measure [FOLDER]: also reports, from the bench page (FOLDER, default PAGE/../web-bench), the
//   frame time with a full board, the draw calls per frame and the compressed download.
// Exit code 0 when every check passes; each failed check prints one line.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, readFileSync, existsSync, accessSync, statSync, constants } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, delimiter } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => {
    if (a.startsWith('--')) pairs.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith('--') ? all[i + 1] : true]);
    return pairs;
  }, []));
if (!args.backend || !args.page) {
  console.error('usage: node browser-test.mjs --backend PROGRAM --page FOLDER [--desktop PROGRAM] [--out DIR] [--measure]');
  process.exit(2);
}
const outDir = args.out || mkdtempSync(join(tmpdir(), 'quorbital-web-out-'));
const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
  return ok;
}

// Chromium from PATH: the test never downloads a browser of its own.
function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of names) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}
const browserPath = findOnPath(['chromium', 'chromium-browser']);
if (!browserPath) {
  console.error('FAIL no chromium on PATH (tools/deps.sh --web-test installs it)');
  process.exit(1);
}

// The server: a fresh data folder, a free loopback port, the page's folder.
async function startServer(dataDir, folder) {
  const server = spawn(args.backend, ['--listen', '127.0.0.1:0', '--data-dir', dataDir, '--rivals', '20',
                                      '--static', folder], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('the server did not start')), 20000);
    server.stdout.on('data', chunk => {
      text += chunk;
      const m = /listening on (\S+)/.exec(text);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    server.on('exit', code => { clearTimeout(timer); reject(new Error('the server ended with ' + code)); });
  });
  return { server, url };
}

const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync',
               // WebGL on the CPU (SwiftShader) for this page we serve ourselves.
               '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');

const game = {
  inGame: page => page.evaluate(() => !!(window.Module && Module.calledRun && Module._quorbital_in_game())),
  frames: page => page.evaluate(() => Module._quorbital_frames()),
  dump: async page => JSON.parse(await page.evaluate(() => Module.ccall('quorbital_dump', 'string', [], []))),
  uiText: (page, path) => page.evaluate(p => Module.ccall('quorbital_ui_text', 'string', ['string'], [p]), path),
  // A scenario target as a point on the page, in CSS pixels.
  locate: (page, target) => page.evaluate(t => {
    const answer = Module.ccall('quorbital_locate', 'string', ['string'], [t]);
    if (answer.startsWith('error')) return null;
    const [x, y] = answer.split(' ').map(Number);
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    return { x: r.left + x * r.width / canvas.width, y: r.top + (canvas.height - y) * r.height / canvas.height };
  }, target),
};

async function waitFor(what, page, condition, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    // A page still loading (or reloading) has no game to ask yet.
    if (await condition().catch(() => false)) return true;
    await page.waitForTimeout(100);
  }
  return check(false, what + ' (waited ' + timeoutMs / 1000 + ' s)');
}

// Waits until the game has run `count` more frames.
async function waitFrames(page, count) {
  const start = await game.frames(page);
  await waitFor(count + ' frames', page, async () => (await game.frames(page)) >= start + count, 60000);
}

// Waits until the browser has drawn `count` animation frames of the page (the headless page is
// shown, so it draws them whatever the game does).
async function browserFrames(page, count) {
  await page.evaluate(n => new Promise(resolve => {
    const tick = () => (--n <= 0 ? resolve() : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  }), count);
}

// A press, moves and a release: by touch (through the DevTools protocol, as a finger) or mouse.
async function drag(page, touch, from, to) {
  const steps = 12;
  if (!touch) {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let i = 1; i <= steps; ++i) {
      await page.mouse.move(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
      await waitFrames(page, 1);
    }
    await page.mouse.up();
    return;
  }
  const cdp = await page.context().newCDPSession(page);
  const point = (x, y) => [{ x, y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from.x, from.y) });
  await waitFrames(page, 2);
  for (let i = 1; i <= steps; ++i) {
    const x = from.x + (to.x - from.x) * i / steps, y = from.y + (to.y - from.y) * i / steps;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(x, y) });
    await waitFrames(page, 1);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

async function tap(page, touch, at) {
  if (touch) await page.touchscreen.tap(at.x, at.y);
  else await page.mouse.click(at.x, at.y);
}

// The share of pixels that differ by more than `tolerance` (0..255) in any channel, compared in the
// browser's own image decoder.
async function pictureDifference(context, pngA, pngB, tolerance) {
  const page = await context.newPage();
  const result = await page.evaluate(async ([a, b, tolerance]) => {
    const load = src => new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = reject;
      img.src = 'data:image/png;base64,' + src;
    });
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    if (ia.width !== ib.width || ia.height !== ib.height)
      return { error: `sizes differ: ${ia.width}x${ia.height} and ${ib.width}x${ib.height}` };
    const pixels = img => {
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const pa = pixels(ia), pb = pixels(ib);
    let differing = 0, sum = 0;
    for (let i = 0; i < pa.length; i += 4) {
      const d = Math.max(Math.abs(pa[i] - pb[i]), Math.abs(pa[i + 1] - pb[i + 1]), Math.abs(pa[i + 2] - pb[i + 2]));
      sum += d;
      if (d > tolerance) ++differing;
    }
    const count = pa.length / 4;
    return { share: differing / count, mean: sum / count };
  }, [pngA.toString('base64'), pngB.toString('base64'), tolerance]);
  await page.close();
  return result;
}

// The desktop window's picture of the same moment: a fresh player at the same window size, the
// game scene's frame `frame` (the desktop loop counts frames as the page does).
function desktopScreenshot(width, height, frame, file) {
  const data = mkdtempSync(join(tmpdir(), 'quorbital-desktop-'));
  const run = spawnSync('xvfb-run', ['-a', '-s', `-screen 0 ${Math.max(width, 1200)}x${Math.max(height, 2000)}x24`,
                                     args.desktop, '--data-dir', data, '--window', `${width}x${height}`,
                                     '--screenshot', file, '--at-frame', String(frame)],
                        { encoding: 'utf8', timeout: 120000, env: { ...process.env, ALSOFT_DRIVERS: 'null' } });
  rmSync(data, { recursive: true, force: true });
  return run.status === 0 && existsSync(file) ? readFileSync(file) : null;
}

async function playAt(size, url) {
  const label = `${size.width}x${size.height}`;
  const profile = mkdtempSync(join(tmpdir(), 'quorbital-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: browserPath, headless: true, args: flags,
    viewport: { width: size.width, height: size.height }, deviceScaleFactor: size.scale,
    hasTouch: size.touch, isMobile: size.touch,
  });
  const errors = [];
  const watch = page => {
    page.on('console', m => { if (m.type() === 'error') errors.push(m.text()); });
    page.on('pageerror', e => errors.push(String(e)));
  };
  try {
    const page = context.pages()[0] || await context.newPage();
    watch(page);
    await page.goto(url + '/');
    if (!await waitFor(`${label}: the game scene comes up`, page, () => game.inGame(page), 90000)) return;
    await waitFrames(page, 60);
    check(true, `${label}: the game scene comes up`);

    const canvasBox = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height,
               scrollable: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth };
    });
    check(canvasBox.width === Math.round(size.width * size.scale) && canvasBox.height === Math.round(size.height * size.scale),
          `${label}: the canvas has the display's pixels (${canvasBox.width}x${canvasBox.height} at ratio ${size.scale})`);
    check(canvasBox.cssWidth === size.width && canvasBox.cssHeight === size.height && !canvasBox.scrollable,
          `${label}: the canvas fills the portrait viewport and the page does not scroll`);

    // The screenshot before anything is touched, compared with the desktop's at the same frame.
    const shot = await page.locator('#canvas').screenshot();
    writeFileSync(join(outDir, `web-${label}.png`), shot);

    // The coin buy button: the tutorial's own at the first start, the HUD's after it.
    const coinsBefore = await game.uiText(page, 'MainUI/Top/MoneyShow/Title');
    let button = await game.locate(page, 'ui NoviceGuide/MoneyBlockBtn');
    if (!button) button = await game.locate(page, 'ui Main/Middle/ToolBtns/MoneyBlockBtn');
    if (!check(!!button, `${label}: the coin buy button is on the screen`)) return;
    await tap(page, size.touch, button);
    await waitFrames(page, 20);
    let state = await game.dump(page);
    check(state.board.slots.filter(v => v > 0).length === 1, `${label}: a tap on the buy button buys a block (slots ${JSON.stringify(state.board.slots)})`);

    const slot = await game.locate(page, 'slot 0');
    const cell = await game.locate(page, 'cell 0 0');
    await drag(page, size.touch, slot, cell);
    await waitFrames(page, 30);
    state = await game.dump(page);
    const onBoard = state.board.blocks.some(b => JSON.stringify(b).includes('[0,0]') || (b.x === 0 && b.y === 0));
    check(onBoard, `${label}: the dragged block is on the board at (0, 0) (${JSON.stringify(state.board.blocks)})`);

    // The block earns: the coin text moves.
    await waitFor(`${label}: the coin text changes`, page,
                  async () => (await game.uiText(page, 'MainUI/Top/MoneyShow/Title')) !== coinsBefore, 20000);
    const coinsAfter = await game.uiText(page, 'MainUI/Top/MoneyShow/Title');
    check(coinsAfter !== coinsBefore, `${label}: the coin text changes (${coinsBefore} → ${coinsAfter})`);
    const boardBefore = JSON.stringify(state.board.blocks);

    // A reload: the store brings the board back.
    await page.reload();
    if (!await waitFor(`${label}: the game scene comes back after a reload`, page, () => game.inGame(page), 90000)) return;
    await waitFrames(page, 30);
    const reloaded = await game.dump(page);
    check(JSON.stringify(reloaded.board.blocks) === boardBefore,
          `${label}: the reload finds the board kept (${JSON.stringify(reloaded.board.blocks)})`);

    // A hidden page runs no frames (the game's pause), and frames come again when it is shown.
    const setHidden = hidden => page.evaluate(h => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const hiddenAt = await game.frames(page);
    await browserFrames(page, 30);
    check((await game.frames(page)) === hiddenAt, `${label}: a hidden page runs no frames`);
    await setHidden(false);
    await waitFrames(page, 10);
    check(true, `${label}: frames come again when the page is shown`);

    // The keyboard plays as on the desktop: the cursor starts on the inlet, space picks up the block
    // there, an arrow carries it and space drops it; Escape puts a carried block back (so the space
    // after it, on an empty cell, drops nothing).
    const key = async name => { await page.keyboard.press(name); await waitFrames(page, 3); };
    await key('Space');
    await key('ArrowLeft');
    await key('Space');
    await waitFrames(page, 40);
    const at = s => JSON.stringify(s.board.blocks.map(b => [b.x, b.y]));
    state = await game.dump(page);
    check(at(state) === '[[1,0]]', `${label}: space, left and space move the block one cell (${at(state)})`);
    await key('Space');
    await key('ArrowLeft');
    await key('Escape');
    await key('Space');
    await waitFrames(page, 40);
    state = await game.dump(page);
    check(at(state) === '[[1,0]]', `${label}: Escape puts a carried block back (${at(state)})`);

    if (args.desktop) {
      const desktop = desktopScreenshot(size.width * size.scale, size.height * size.scale, 61, join(outDir, `desktop-${label}.png`));
      if (check(!!desktop, `${label}: the desktop window's screenshot`)) {
        const diff = await pictureDifference(context, shot, desktop, 40);
        if (diff.error) check(false, `${label}: the canvas matches the desktop screenshot: ${diff.error}`);
        else check(diff.share < 0.015, `${label}: the canvas matches the desktop screenshot (${(diff.share * 100).toFixed(2)} % of pixels differ, mean ${diff.mean.toFixed(2)})`);
      }
    }
    check(errors.length === 0, `${label}: no console errors${errors.length ? ': ' + errors.join(' | ') : ''}`);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// Two pages of the game in one browser (one origin, one saved game). Counts each page's writes to
// the saved game's database and its opens of it, from before the page's own scripts run.
const countSaveUse = () => {
  window.saveWrites = 0;
  window.saveOpens = 0;
  for (const name of ['put', 'add', 'delete', 'clear']) {
    const original = IDBObjectStore.prototype[name];
    IDBObjectStore.prototype[name] = function (...a) {
      if (this.transaction.db.name === 'quorbital') ++window.saveWrites;
      return original.apply(this, a);
    };
  }
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (name, ...rest) {
    if (name === 'quorbital') ++window.saveOpens;
    return open.call(this, name, ...rest);
  };
};

const elsewhereShown = page => page.evaluate(() => {
  const notice = document.getElementById('elsewhere');
  return !!notice && getComputedStyle(notice).display !== 'none' && notice.innerText.includes('The game is open in another tab.') &&
         getComputedStyle(document.getElementById('play-here')).display !== 'none';
});
// The notice is drawn in the game's font: the page's own copy of it has loaded.
const noticeFontLoaded = page => page.evaluate(async () => {
  await document.fonts.ready;
  return [...document.fonts].some(f => f.family.replace(/["']/g, '') === 'Quorbital Lato' && f.status === 'loaded');
});
const saveUse = page => page.evaluate(() => ({ writes: window.saveWrites, opens: window.saveOpens }));

// Taps the coin buy button (the tutorial's or the HUD's): one more block waits in a slot.
async function buyBlock(page) {
  const button = (await game.locate(page, 'ui NoviceGuide/MoneyBlockBtn')) || (await game.locate(page, 'ui Main/Middle/ToolBtns/MoneyBlockBtn'));
  if (!button) return false;
  await page.mouse.click(button.x, button.y);
  await waitFrames(page, 20);
  return true;
}

// What the saved game must carry from one page to the next: the board, the waiting blocks, the
// coins (which a placed block adds to), and the time played (which only grows, and which the game
// saves when it stops).
const progress = state => ({ blocks: JSON.stringify(state.board.blocks), slots: JSON.stringify(state.board.slots),
                             coin: state.prefs.coin, played: state.statistics.timePlayed });
const sameProgress = (found, kept) => found.blocks === kept.blocks && found.slots === kept.slots &&
                                      found.coin >= kept.coin && found.played >= kept.played;
const showProgress = p => `board ${p.blocks}, slots ${p.slots}, coin ${p.coin}, played ${p.played} s`;

// The first page plays; a second page shows that the game is open elsewhere, opens nothing and
// writes nothing; its "Play here" moves the game there (the first page, hidden meanwhile, stops and
// writes no more) with the first page's progress; the first page's "Play here" takes it back with
// the second page's progress; after the playing page closes, the other takes the game from the save.
// withoutLocks: the same in a browser without Web Locks, where the pages agree by messages alone.
async function twoTabs(url, withoutLocks) {
  const label = withoutLocks ? 'two tabs without Web Locks' : 'two tabs';
  const profile = mkdtempSync(join(tmpdir(), 'quorbital-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: browserPath, headless: true, args: flags, viewport: { width: 540, height: 960 },
  });
  await context.addInitScript(countSaveUse);
  if (withoutLocks) await context.addInitScript(() => Object.defineProperty(Navigator.prototype, 'locks', { configurable: true, get: () => undefined }));
  const errors = [];
  const watch = page => {
    page.on('console', m => { if (m.type() === 'error') errors.push(m.text()); });
    page.on('pageerror', e => errors.push(String(e)));
  };
  const shoot = (page, name) => page.screenshot({ path: join(outDir, `tabs${withoutLocks ? '-no-locks' : ''}-${name}.png`) });
  try {
    const first = context.pages()[0] || await context.newPage();
    watch(first);
    await first.goto(url + '/');
    if (!await waitFor(`${label}: the first page plays`, first, () => game.inGame(first), 90000)) return;
    await waitFrames(first, 30);
    if (!check(await buyBlock(first), `${label}: the first page buys a block`)) return;
    await drag(first, false, await game.locate(first, 'slot 0'), await game.locate(first, 'cell 0 0'));
    await waitFrames(first, 60);
    check(await elsewhereShown(first) === false, `${label}: the first page shows no notice`);

    const second = await context.newPage();
    watch(second);
    await second.goto(url + '/');
    if (!await waitFor(`${label}: the second page says the game is open in another tab`, second, () => elsewhereShown(second), 20000)) return;
    await waitFor(`${label}: the notice is in the game's font`, second, () => noticeFontLoaded(second), 20000);
    await shoot(second, 'second-waits');
    const framesBefore = await game.frames(first);
    let use = await saveUse(second);
    check(use.opens === 0 && use.writes === 0 && !(await second.evaluate(() => window.Module && Module.calledRun)),
          `${label}: the second page neither runs the game nor opens the save (opens ${use.opens}, writes ${use.writes})`);
    await waitFrames(first, 10);
    check((await game.frames(first)) > framesBefore && !(await elsewhereShown(first)),
          `${label}: the first page plays on meanwhile`);

    // The first page is hidden (a tab in the background) when the second takes the game.
    await first.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await second.click('#play-here');
    if (!await waitFor(`${label}: the first page stops and says so`, first, () => elsewhereShown(first), 20000)) return;
    const stopped = await game.dump(first);
    const writesAtStop = (await saveUse(first)).writes;
    const framesAtStop = await game.frames(first);
    if (!await waitFor(`${label}: the second page plays after "Play here"`, second, () => game.inGame(second), 90000)) return;
    await waitFrames(second, 30);
    let taken = await game.dump(second);
    const kept = progress(stopped), found = progress(taken);
    check(sameProgress(found, kept) && JSON.parse(kept.blocks).length === 1,
          `${label}: the second page has the first page's progress (${showProgress(found)}; the first page had ${showProgress(kept)})`);

    // The second page plays: a block bought there waits in a slot.
    check(await buyBlock(second), `${label}: the second page buys a block`);
    await waitFrames(second, 30);
    await waitFor(`${label}: the stopped page's notice is in the game's font`, first, () => noticeFontLoaded(first), 20000);
    await shoot(first, 'first-stopped');
    use = await saveUse(first);
    check(use.writes === writesAtStop && (await game.frames(first)) === framesAtStop,
          `${label}: the stopped first page writes nothing more and runs no frames (writes ${writesAtStop} → ${use.writes})`);

    // Back to the first page: it starts again from the save, with the second page's block.
    await first.click('#play-here');
    if (!await waitFor(`${label}: the second page stops when the first takes the game back`, second, () => elsewhereShown(second), 20000)) return;
    const secondStopped = await game.dump(second);
    const secondAtStop = { writes: (await saveUse(second)).writes, frames: await game.frames(second) };
    if (!await waitFor(`${label}: the first page plays again`, first, () => game.inGame(first), 90000)) return;
    await waitFrames(first, 30);
    const secondLater = { writes: (await saveUse(second)).writes, frames: await game.frames(second) };
    check(secondLater.writes === secondAtStop.writes && secondLater.frames === secondAtStop.frames,
          `${label}: the second page, shown when it stopped, writes nothing more and runs no frames ` +
          `(writes ${secondAtStop.writes} → ${secondLater.writes}, frames ${secondAtStop.frames} → ${secondLater.frames})`);
    const back = progress(await game.dump(first)), left = progress(secondStopped);
    check(sameProgress(back, left) && JSON.parse(left.slots).filter(v => v > 0).length === 1 && left.played > kept.played,
          `${label}: the first page has the second page's progress back (${showProgress(back)}; the second page had ${showProgress(left)})`);
    await shoot(first, 'first-back');

    // The playing page closes: the other takes the game from what it saved.
    const closing = progress(await game.dump(first));
    await first.close();
    await second.click('#play-here');
    if (!await waitFor(`${label}: after the playing page closed, the other plays`, second, () => game.inGame(second), 90000)) return;
    await waitFrames(second, 30);
    const after = progress(await game.dump(second));
    check(after.blocks === closing.blocks && after.slots === closing.slots && after.coin >= closing.coin,
          `${label}: the closed page's progress is in the save (${showProgress(after)}; the closed page had ${showProgress(closing)})`);
    check(errors.length === 0, `${label}: no console errors${errors.length ? ': ' + errors.join(' | ') : ''}`);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// The full board (every cell a block, 192 coins, the HUD) drawn by the bench page: each frame's own
// work, finished on the renderer, and the page's frame interval; the draw calls of a frame; and the
// game's compressed download.
async function measure(benchUrl) {
  for (const size of [{ width: 540, height: 960, scale: 1 }, { width: 1080, height: 1920, scale: 1 },
                      { width: 390, height: 844, scale: 3 }]) {
    const label = `${size.width}x${size.height}@${size.scale}`;
    const profile = mkdtempSync(join(tmpdir(), 'quorbital-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: browserPath, headless: true, args: flags,
      viewport: { width: size.width, height: size.height }, deviceScaleFactor: size.scale,
    });
    try {
      const page = context.pages()[0] || await context.newPage();
      await page.goto(benchUrl + '/bench.html');
      await page.waitForFunction(() => window.Module && Module.calledRun &&
                                       Module.ccall('bench_result', 'string', [], []).length > 0, null, { timeout: 180000 });
      const r = JSON.parse(await page.evaluate(() => Module.ccall('bench_result', 'string', [], [])));
      console.log(`measure ${label} (${r.width}x${r.height} pixels): frame work median ${r.medianMs.toFixed(1)} ms ` +
                  `(${(r.medianMs / 16.7 * 100).toFixed(0)} % of 16.7 ms), 95th percentile ${r.p95Ms.toFixed(1)} ms, ` +
                  `frame interval median ${r.medianIntervalMs.toFixed(1)} ms, draw calls per frame ${r.drawCalls} ` +
                  `(world ${r.worldDrawCalls}, world texts ${r.worldTextDrawCalls}, canvases ${r.uiDrawCalls}, copy to the page 1)`);
    } finally {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    }
  }
  let total = 0;
  const parts = [];
  for (const name of ['index.html', 'quorbital.js', 'quorbital.wasm', 'quorbital.data']) {
    const file = join(args.page, name + '.gz');
    const bytes = existsSync(file) ? statSync(file).size : 0;
    total += bytes;
    parts.push(`${name} ${(bytes / 1024).toFixed(0)} KiB`);
  }
  console.log(`measure download, gzip: ${(total / 1024 / 1024).toFixed(2)} MiB (${parts.join(', ')})`);
}

const sizes = [
  { width: 390, height: 844, scale: 3, touch: true },
  { width: 1080, height: 1920, scale: 1, touch: false },
];
const dataDir = mkdtempSync(join(tmpdir(), 'quorbital-web-backend-'));
const servers = [];
try {
  const started = await startServer(dataDir, args.page);
  servers.push(started.server);
  for (const size of sizes) if (!args.only || args.only === 'play') await playAt(size, started.url);
  if (!args.only || args.only === 'tabs') {
    await twoTabs(started.url, false);
    await twoTabs(started.url, true);
  }
  if (args.measure) {
    const bench = await startServer(join(dataDir, 'bench'), args.measure === true ? join(args.page, '../web-bench') : args.measure);
    servers.push(bench.server);
    await measure(bench.url);
  }
} catch (e) {
  check(false, 'the browser test ran: ' + (e && e.stack || e));
} finally {
  for (const server of servers) server.kill('SIGTERM');
  rmSync(dataDir, { recursive: true, force: true });
}
console.log(failures.length === 0 ? 'browser test: all checks passed' : `browser test: ${failures.length} check(s) failed`);
console.log('screenshots in ' + outDir);
process.exit(failures.length === 0 ? 0 : 1);
