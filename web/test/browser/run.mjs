// The page in a real browser: Playwright drives headless Chromium
// (tools/chromium.mjs) against the built page served as make web-serve
// serves it.
//   node web/test/browser/run.mjs BUILD_WEB [--screenshot FILE]
// FILE gets a picture of a game in progress.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { launchChromium } from '../../tools/chromium.mjs';
import { serve } from '../../tools/serve.mjs';
import { readPosition } from '../../src/session.mjs';
import { parseUci } from 'chessops/util';

const args = process.argv.slice(2);
const folder = resolve(args.find((arg) => !arg.startsWith('--')) ?? 'build-web');
const screenshotAt = args.includes('--screenshot') ? resolve(args[args.indexOf('--screenshot') + 1]) : null;

let server, context, page, url;
const consoleErrors = [];

before(async () => {
  server = await serve(folder, 0);
  url = `http://localhost:${server.address().port}/`;
  context = await launchChromium({ viewport: { width: 1180, height: 720 } });
  page = context.pages()[0] ?? await context.newPage();
  page.on('console', (message) => { if (message.type() === 'error') consoleErrors.push(message.text()); });
  page.on('pageerror', (error) => consoleErrors.push(error.message));
  // The page must need nothing but its own servers.
  await context.route((target) => target.hostname !== 'localhost', (route) => {
    consoleErrors.push(`request outside the page's server: ${route.request().url()}`);
    return route.abort();
  });
});

after(async () => {
  await context?.close();
  server?.close();
});

const moves = () => page.evaluate(() => document.body.dataset.moves.split(' ').filter(Boolean));

// Clicks a square of the board as white sees it (chessground takes a move
// as two clicks).
async function clickSquare(name) {
  const box = await page.locator('#board').boundingBox();
  const file = name.charCodeAt(0) - 97;
  const rank = Number(name[1]) - 1;
  await page.mouse.click(box.x + (file + 0.5) * box.width / 8, box.y + (7.5 - rank) * box.height / 8);
}

async function playOnBoard(uci) {
  const before = (await moves()).length;
  await clickSquare(uci.slice(0, 2));
  await clickSquare(uci.slice(2, 4));
  await page.waitForFunction((count) => document.body.dataset.moves.split(' ').filter(Boolean).length > count, before);
}

test('the page loads and starts the engine with no console error', async () => {
  await page.goto(url);
  await page.waitForSelector('body[data-engine]');
  assert.equal(await page.getAttribute('body', 'data-engine'), 'ready', await page.textContent('#engine-state'));
  assert.equal(await page.evaluate(() => crossOriginIsolated), true);
  assert.deepEqual(consoleErrors, []);
});

test('a move made on the board gets a legal reply within its time', async () => {
  await page.selectOption('#time-control', 'move:1000');
  for (const move of ['e2e4', 'g1f3', 'f1c4']) {
    const started = Date.now();
    await playOnBoard(move);
    const played = await moves();
    assert.equal(played.at(-1), move);
    await page.waitForFunction((count) => document.body.dataset.moves.split(' ').filter(Boolean).length > count,
      played.length, { timeout: 5000 });
    const elapsed = Date.now() - started;
    const game = await moves();
    const reply = game.at(-1);
    const { position } = readPosition(undefined, game.slice(0, -1));
    assert.ok(position.isLegal(parseUci(reply)), `the reply ${reply} is not legal`);
    // A second for the think, the rest for the clicks and the page.
    assert.ok(elapsed < 1000 + 600, `the reply came ${elapsed} ms after the move`);
    if (readPosition(undefined, game).position.isEnd()) break;
  }
  if (screenshotAt) {
    await page.waitForTimeout(500);  // the board's move animation
    await page.screenshot({ path: screenshotAt });
  }
  assert.deepEqual(consoleErrors, []);
});

test('in a clock game each side\'s clock runs on its own turn, with the increment', async () => {
  await page.selectOption('#time-control', 'clock:180:2');
  await playOnBoard('d2d4');
  await page.waitForFunction(() => document.body.dataset.moves.split(' ').length === 2, null, { timeout: 15000 });
  const seconds = (text) => { const [, m, s] = /(\d+):(\d\d)/.exec(text); return 60 * Number(m) + Number(s); };
  const you = await page.textContent('#clock-bottom');
  const engine = await page.textContent('#clock-top');
  assert.match(you, /^You/);
  assert.match(engine, /^Vigil/);
  // Vigil thought a thirtieth of its time and most of the increment, and
  // got the increment back; you moved at once and got it too.
  assert.ok(seconds(engine) >= 170 && seconds(engine) <= 178, engine);
  assert.ok(seconds(you) >= 180 && seconds(you) <= 182, you);
  const [first, reply] = await moves();
  assert.equal(first, 'd2d4');
  assert.ok(readPosition(undefined, [first]).position.isLegal(parseUci(reply)), reply);
  await page.selectOption('#time-control', 'move:1000');
});

test('a think of T ms ends between 0.9 T and T + 100 ms in the browser', async () => {
  const times = await page.evaluate(async () => {
    const { Vigil } = await import('./vigil.mjs');
    const vigil = await Vigil.create({
      workerUrl: new URL('./worker.mjs', location.href),
      engineUrl: new URL('./engine/vigil-engine.mjs', location.href),
    });
    await vigil.position({ fen: 'r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/2P2N1P/PPB2PP1/RNBQR1K1 w - - 0 13' });
    const result = [];
    for (const movetime of [500, 2000]) {
      const started = performance.now();
      await vigil.think({ movetime });
      result.push([movetime, performance.now() - started]);
    }
    vigil.terminate();
    return result;
  });
  for (const [movetime, elapsed] of times)
    assert.ok(elapsed >= 0.9 * movetime && elapsed <= movetime + 100, `a think of ${movetime} ms took ${elapsed} ms`);
});

test('the analysis mode shows the engine\'s lines as they come', async () => {
  await page.check('input[value=analyse]');
  await page.waitForFunction(() => document.querySelectorAll('#lines li').length >= 2, null, { timeout: 10000 });
  const summary = await page.textContent('#analysis-summary');
  assert.match(summary, /depth \d+/);
  const line = await page.textContent('#lines li');
  assert.match(line, /^[+-]?\d+\.\d\d \(\d+\) \S+/);
  assert.notEqual(await page.evaluate(() => document.getElementById('eval-fill').style.height), '');
});

test('a malformed position text is refused with a message, and the position stays', async () => {
  const shown = await page.getAttribute('body', 'data-fen');
  const refused = [
    ['rnbqkbnr/pppppppp/8/8 w KQkq - 0 1', /board field/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white KQkq - 0 1', /side to move/],
    ['8/8/8/8/8/8/8/K7 w - - 0 1', /one king/],
    ['4k3/8/8/8/8/8/8/4R1K1 w - - 0 1', /not to move is in check/],
  ];
  for (const [text, message] of refused) {
    await page.fill('#fen', text);
    await page.click('#set-position');
    const error = await page.textContent('#position-error');
    assert.match(error, /^Refused: /, text);
    assert.match(error, message, text);
    assert.equal(await page.getAttribute('body', 'data-fen'), shown);
  }
  // A sound text is taken, and the message goes.
  const sound = '4k3/8/8/8/8/8/8/4K2R w K - 0 1';
  await page.fill('#fen', sound);
  await page.click('#set-position');
  assert.equal(await page.textContent('#position-error'), '');
  assert.equal(await page.getAttribute('body', 'data-fen'), sound);
  assert.deepEqual(consoleErrors, []);
});

test('served without cross-origin isolation, the page says why the engine cannot start', async () => {
  const plain = await serve(folder, 0, { isolated: false });
  const other = await context.newPage();
  const errors = [];
  other.on('pageerror', (error) => errors.push(error.message));
  try {
    await other.goto(`http://localhost:${plain.address().port}/`);
    await other.waitForSelector('body[data-engine]');
    assert.equal(await other.getAttribute('body', 'data-engine'), 'failed');
    assert.match(await other.textContent('#engine-state'), /cross-origin isolated/);
    assert.deepEqual(errors, []);
  } finally {
    await other.close();
    plain.close();
  }
});
