// The sequential test on cases worked out by hand, on simulated matches
// whose true Elo is known (it must keep its error rates), and on a small
// PGN fixture (testdata/pairs.pgn). Run with: node --test tools/sprt/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parsePgn } from '../clock/clock-report.mjs';
import {
  PENTANOMIAL_VALUES, TRINOMIAL_VALUES, analyse, bounds, eloEstimate, expectedScore, llr, sprt, tally,
} from './sprt.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const fixture = join(here, 'testdata', 'pairs.pgn');

test('bounds and scores of the usual test', () => {
  // alpha = beta = 0.05: ln(1/19) and ln(19).
  const b = bounds(0.05, 0.05);
  assert.ok(Math.abs(b.lower + 2.944439) < 1e-6);
  assert.ok(Math.abs(b.upper - 2.944439) < 1e-6);
  // alpha 0.05, beta 0.1: ln(0.1 / 0.95) and ln(0.9 / 0.05).
  assert.ok(Math.abs(bounds(0.05, 0.1).lower + 2.251292) < 1e-6);
  assert.ok(Math.abs(bounds(0.05, 0.1).upper - 2.890372) < 1e-6);
  assert.equal(expectedScore(0), 0.5);
  // 15 Elo: 1 / (1 + 10^(-0.0375)) = 0.521573
  assert.ok(Math.abs(expectedScore(15) - 0.521573) < 1e-6);
  assert.ok(Math.abs(expectedScore(-400) - 1 / 11) < 1e-12);
});

test('LLR of hand-worked counts', () => {
  const s1 = expectedScore(15);
  const cases = [
    // Pairs [10 20 40 20 10]: mean 1/2, variance 2 (10 / 4 + 20 / 16) / 100 = 0.075;
    // LLR = 100 (s1 - 1/2) (1 - 1/2 - s1) / 0.15 = -100 (s1 - 1/2)^2 / 0.15.
    { values: PENTANOMIAL_VALUES, counts: [10, 20, 40, 20, 10], want: (-100 * (s1 - 0.5) ** 2) / 0.15 },
    // 300 W, 400 D, 300 L over 1000 games: mean 1/2, variance 0.15.
    { values: TRINOMIAL_VALUES, counts: [300, 400, 300], want: (-1000 * (s1 - 0.5) ** 2) / 0.3 },
    // 500 W, 400 D, 300 L: mean 0.5833, variance 0.5 * 1/4 ... worked out:
    // mean = (500 + 200) / 1200 = 7/12; E[x^2] = (500 + 100) / 1200 = 1/2;
    // variance = 1/2 - 49/144 = 23/144.
    {
      values: TRINOMIAL_VALUES,
      counts: [300, 400, 500],
      want: (1200 * (s1 - 0.5) * (14 / 12 - 0.5 - s1)) / (2 * (23 / 144)),
    },
  ];
  for (const c of cases) assert.ok(Math.abs(llr(c.values, c.counts, 0, 15) - c.want) < 1e-9, JSON.stringify(c));
  // Scoring exactly halfway between s0 and s1 gives no evidence either way.
  const mid = (0.5 + s1) / 2; // made of wins and losses only: W / N = mid
  const n = 1e6;
  const w = Math.round(mid * n);
  assert.ok(Math.abs(llr(TRINOMIAL_VALUES, [n - w, 0, w], 0, 15)) < 0.05);
  // No variance yet (all draws, or nothing): no evidence.
  assert.equal(llr(TRINOMIAL_VALUES, [0, 50, 0], 0, 15), 0);
  assert.equal(llr(PENTANOMIAL_VALUES, [0, 0, 0, 0, 0], 0, 15), 0);
});

test('decisions at and beyond the bounds, and the Elo with its error', () => {
  assert.equal(sprt(TRINOMIAL_VALUES, [100, 100, 300]).decision, 'H1');
  assert.equal(sprt(TRINOMIAL_VALUES, [300, 100, 100]).decision, 'H0');
  assert.equal(sprt(TRINOMIAL_VALUES, [10, 10, 12]).decision, 'continue');
  // 60 % over 1000 games of wins and losses: +70.4 Elo; the error from
  // 0.6 +- 1.96 sqrt(0.24 / 1000) = 0.6 +- 0.030364.
  const e = eloEstimate(TRINOMIAL_VALUES, [400, 0, 600]);
  assert.ok(Math.abs(e.elo - 70.437) < 1e-3);
  const half = (-400 * Math.log10(1 / 0.630364 - 1) + 400 * Math.log10(1 / 0.569636 - 1)) / 2;
  assert.ok(Math.abs(e.error95 - half) < 1e-3);
  assert.deepEqual(eloEstimate(TRINOMIAL_VALUES, [0, 0, 5]), { elo: null, error95: null });
});

// A small deterministic generator, so that the simulations repeat.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Runs one test on a simulated match of true strength `elo` (draws 40 %
// of the games) with openings that favour one colour or the other, and
// returns its decision.
function simulate(elo, model, rnd, cap = 200000) {
  const s = expectedScore(elo);
  const draw = 0.4;
  const game = (bias) => {
    const win = Math.min(1 - draw, Math.max(0, s - draw / 2 + bias));
    const r = rnd();
    return r < win ? 1 : r < win + draw ? 0.5 : 0;
  };
  const counts = model === 'trinomial' ? [0, 0, 0] : [0, 0, 0, 0, 0];
  const values = model === 'trinomial' ? TRINOMIAL_VALUES : PENTANOMIAL_VALUES;
  for (let pairs = 0; pairs < cap; pairs++) {
    const bias = (rnd() - 0.5) * 0.3; // the opening's edge for the side the engine plays first
    const a = game(bias);
    const b = game(-bias);
    if (model === 'trinomial') {
      counts[a * 2] += 1;
      counts[b * 2] += 1;
    } else counts[(a + b) * 2] += 1;
    const state = sprt(values, counts);
    if (state.decision !== 'continue') return state.decision;
  }
  return 'continue';
}

test('simulated matches keep the error rates near alpha and beta', () => {
  const runs = 200;
  for (const model of ['pentanomial', 'trinomial']) {
    const rnd = random(model === 'trinomial' ? 7 : 11);
    const acceptH1 = (elo) => {
      let n = 0;
      for (let i = 0; i < runs; i++) if (simulate(elo, model, rnd) === 'H1') n += 1;
      return n / runs;
    };
    // At H0 it should accept H1 about 5 % of the time, at H1 about 95 %.
    const atH0 = acceptH1(0);
    const atH1 = acceptH1(15);
    assert.ok(atH0 <= 0.1, `${model}: H1 accepted in ${atH0} of matches at 0 Elo`);
    assert.ok(atH1 >= 0.9, `${model}: H1 accepted in ${atH1} of matches at +15 Elo`);
    assert.ok(acceptH1(-10) <= 0.01, `${model}: H1 accepted at -10 Elo`);
    assert.ok(acceptH1(35) >= 0.99, `${model}: H1 not accepted at +35 Elo`);
  }
});

// The fixture: engine "New" against "Base", Rounds 1-2 (a pair: New wins
// as White, draws as Black), 3-4 (New loses as Black, draws as White), 5-6
// (a won and a lost game), 7 (won; its pair not finished: 8 has "*"),
// and a game of two other engines.
test('games and pairs are read from a PGN, whichever colour the engine had', () => {
  const games = parsePgn(readFileSync(fixture, 'utf8'));
  const t = tally(games, 'New');
  assert.deepEqual([t.wins, t.draws, t.losses], [3, 2, 2]);
  assert.deepEqual(t.pentanomial, [0, 1, 1, 1, 0]);
  assert.equal(t.pending, 1);
  const other = tally(games, 'Base');
  assert.deepEqual([other.wins, other.draws, other.losses], [2, 2, 3]);
  assert.deepEqual(other.pentanomial, [0, 1, 1, 1, 0]);
  const state = analyse(games, 'New', { model: 'trinomial' });
  assert.equal(state.games, 7);
  assert.equal(state.decision, 'continue');
});

test('the command line prints the state, as text or JSON', () => {
  const run = (...args) => execFileSync(process.execPath, [join(here, 'sprt.mjs'), ...args], { encoding: 'utf8' });
  const state = JSON.parse(run('--engine', 'New', '--json', fixture));
  assert.equal(state.model, 'pentanomial');
  assert.deepEqual(state.pentanomial, [0, 1, 1, 1, 0]);
  assert.equal(state.decision, 'continue');
  const text = run('--engine', 'New', '--elo1', '10', '--model', 'trinomial', fixture);
  assert.match(text, /H1 10 Elo/);
  assert.match(text, /W\/D\/L: 3\/2\/2/);
  assert.match(text, /LLR: -?\d+\.\d\d +bounds \[-2\.94, 2\.94\] +continue/);
  assert.throws(() => run('--engine', 'New', '--model', 'binomial', fixture), /status 2|usage/);
  // Two runs of the runner: the same Rounds in two files are pairs of their own.
  const twice = JSON.parse(run('--engine', 'New', '--json', fixture, fixture));
  assert.equal(twice.games, 14);
  assert.deepEqual(twice.pentanomial, [0, 2, 2, 2, 0]);
  assert.equal(twice.pending, 2);
});
