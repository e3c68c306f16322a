// The clock report on a small fixture whose clocks are worked out by hand
// (testdata/clocks.pgn) and on a long made-up game for the move-40 and
// control figures. Run with: node --test tools/clock/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { analyse, parseControl, parsePgn, summarise, eloStats } from './clock-report.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const fixture = join(here, 'testdata', 'clocks.pgn');
const fixtureGames = parsePgn(readFileSync(fixture, 'utf8'));
const report = (games, tc, margin = 100) => summarise(analyse(games, 'Vigil', parseControl(tc), margin), parseControl(tc));

// The fixture: game 1, Vigil White, moves of 300, 500 and 250 ms (the
// opponent's first of 600 ms), drawn; game 2 from a position with Black
// to move, Vigil Black, moves of 400 and 700 ms, lost on time by the
// runner's clock; game 3 without Vigil.
test('sides and times are read from the movetext, also from a position with Black to move', () => {
  assert.equal(fixtureGames.length, 3);
  const [g1, g2] = fixtureGames;
  assert.deepEqual(g1.moves.map((m) => [m.side, m.san, m.ms]), [
    ['w', 'e4', 300], ['b', 'e5', 600], ['w', 'Nf3', 500], ['b', 'Nc6', 100], ['w', 'Bb5', 250], ['b', 'a6', 100],
  ]);
  assert.deepEqual(g2.moves.map((m) => [m.side, m.ms]), [['b', 400], ['w', 100], ['b', 700], ['w', 100]]);
});

test('clocks with increment under the runner\'s own control, and its time forfeit', () => {
  const s = report(fixtureGames, '1+0.1');
  assert.equal(s.games, 2);
  assert.deepEqual(s.opponents, ['Opp']);
  assert.deepEqual([s.wins, s.draws, s.losses], [0, 1, 1]);
  assert.deepEqual(s.forfeits, { engine: 1, opponent: 0 });
  // (300 + 500 + 250 + 400 + 700) / 5
  assert.equal(s.phases[0].moves, 5);
  assert.equal(s.phases[0].meanMs, 430);
  // Game 1: 1000 - 300 + 100 - 500 + 100 - 250 + 100 = 250; game 2:
  // 1000 - 400 + 100 - 700 + 100 = 100.
  assert.deepEqual(s.end, { games: 2, meanMs: 175, lowestMs: 100, highestMs: 250 });
  assert.equal(s.after40.games, 0);
  assert.equal(s.endBeyond60.games, 0);
});

// The same games replayed under other controls: a move over its clock
// plus the margin loses, the first overstep of a game decides it, and the
// moves after it are left out.
test('replayed controls: repeating clocks, oversteps and who flagged first', () => {
  const cases = [
    // 2 moves in 1 s: game 1 leaves 1000 - 300 - 500 = 200 ms at the
    // control; game 2's 700 ms move had 600 ms + 100 ms margin, not over
    // it, and leaves -100 ms (the runner's forfeit still counts).
    { tc: '2/1', margin: 100, wdl: [0, 1, 1], forfeits: { engine: 1, opponent: 0 }, controls: [{ games: 2, meanMs: 50, lowestMs: -100, highestMs: 200 }] },
    // With a 50 ms margin the 700 ms move is over: game 2 ends there, so
    // only game 1 reaches the control.
    { tc: '2/1', margin: 50, wdl: [0, 1, 1], forfeits: { engine: 1, opponent: 0 }, controls: [{ games: 1, meanMs: 200, lowestMs: 200, highestMs: 200 }] },
    // 0.5 s: in game 1 the opponent's 600 ms first move flags before
    // Vigil's 500 ms second one (a win for Vigil, not the PGN's draw); in
    // game 2 Vigil's 700 ms move flags.
    { tc: '0.5', margin: 50, wdl: [1, 0, 1], forfeits: { engine: 1, opponent: 1 }, controls: [] },
  ];
  for (const c of cases) {
    const s = report(fixtureGames, c.tc, c.margin);
    const what = `${c.tc} margin ${c.margin}`;
    assert.deepEqual([s.wins, s.draws, s.losses], c.wdl, what);
    assert.deepEqual(s.forfeits, c.forfeits, what);
    assert.deepEqual(s.controls.map(({ games, meanMs, lowestMs, highestMs }) => ({ games, meanMs, lowestMs, highestMs })), c.controls, what);
  }
  // Game 1 under 0.5 s stops before the opponent's flagging move: Vigil's
  // 300 ms move is its only one.
  const rows = analyse(fixtureGames, 'Vigil', parseControl('0.5'), 50);
  assert.deepEqual(rows[0].times, [300]);
});

// A made-up game of 85 moves a side: Vigil (White) takes 200 ms on each of
// its first 40 moves and 100 ms after (or the score and time of `late`),
// the opponent 50 ms.
function longGame(tc, late = () => '+0.10/8 0.100s') {
  const tokens = [];
  for (let n = 1; n <= 85; n++) tokens.push(`${n}. Nf3 {${n <= 40 ? '+0.10/8 0.200s' : late(n)}} Nf6 {-0.10/8 0.050s}`);
  return `[White "Vigil"]\n[Black "Opp"]\n[Result "1-0"]\n[TimeControl "${tc}"]\n\n${tokens.join(' ')} 1-0\n`;
}

test('clock after moves 40 and 60 and at each control', () => {
  const sudden = report(parsePgn(longGame('10+0.1')), '10+0.1');
  // 10000 + 40 * 100 - 40 * 200, then + 20 * (100 - 100)
  assert.equal(sudden.after40.meanMs, 6000);
  assert.equal(sudden.after60.meanMs, 6000);
  // The end of a game of more than 60 moves: 85 moves, 6000 + 25 * 0.
  assert.deepEqual(sudden.endBeyond60, { games: 1, meanMs: 6000, lowestMs: 6000, highestMs: 6000 });
  assert.deepEqual(sudden.phases.map((p) => [p.moves, p.meanMs]), [[20, 200], [20, 200], [45, 100]]);
  assert.deepEqual(sudden.controls, []);

  // The runner's huge clock, replayed as 40 moves in 10 s.
  const repeating = report(parsePgn(longGame('100000+0')), '40/10');
  // 10000 - 40 * 200 left at the first control, 20000 - 8000 - 40 * 100
  // at the second; move 60 is 20 moves into the second period.
  assert.deepEqual(repeating.controls.map((c) => [c.atMove, c.meanMs]), [[40, 2000], [80, 8000]]);
  assert.equal(repeating.after40.meanMs, 2000);
  assert.equal(repeating.after60.meanMs, 10000);
  assert.equal(repeating.allControls.games, 2);
  assert.equal(repeating.allControls.meanMs, 5000);
});

test('quick moves after move 40, by their score, and the clock they banked', () => {
  // Moves 61-70 in 10 ms at a mate, 71-75 in 20 ms at 3.5 pawns, 76-80 in
  // 25 ms at 1 pawn (quick, but neither), 81-85 in 29 ms at -3 pawns; the
  // others after move 40 take the increment.
  const late = (n) =>
    n > 80 ? '-3.00/9 0.029s' : n > 75 ? '+1.00/9 0.025s' : n > 70 ? '+3.50/9 0.020s' : n > 60 ? '+M5/9 0.010s' : '+0.10/8 0.100s';
  const s = report(parsePgn(longGame('10+0.1', late)), '10+0.1');
  assert.deepEqual(s.quickAfter40, { moves: 45, quick: 25, mate: 10, decisive: 10, riseMs: 10 * 90 + 5 * 80 + 5 * 75 + 5 * 71, riseGames: 1 });
  // Its lowest point is after move 40 (6000 ms); a game that sinks lower
  // later rises from there: 10 moves of 300 ms from move 41 take it to
  // 4000 ms, where it stays to the end.
  const sinking = report(parsePgn(longGame('10+0.1', (n) => (n <= 50 ? '+0.10/8 0.300s' : '+0.10/8 0.100s'))), '10+0.1');
  assert.deepEqual(sinking.quickAfter40, { moves: 45, quick: 0, mate: 0, decisive: 0, riseMs: 0, riseGames: 1 });
  // No game past move 40: nothing to count.
  assert.deepEqual(report(fixtureGames, '1+0.1').quickAfter40, { moves: 0, quick: 0, mate: 0, decisive: 0, riseMs: null, riseGames: 0 });
});

test('the clock at the end of a long game before the moves scored as a mate that close it', () => {
  // Moves 76-85 in 10 ms at a mate, each banking 90 ms of the increment;
  // moves 41-75 take the increment, so the clock stays at 6000 ms until then.
  const mating = report(parsePgn(longGame('10+0.1', (n) => (n > 75 ? '+M5/9 0.010s' : '+0.10/8 0.100s'))), '10+0.1');
  assert.equal(mating.endBeyond60.meanMs, 6000 + 10 * 90);
  assert.deepEqual(mating.endBeyond60BeforeMate, { games: 1, meanMs: 6000, lowestMs: 6000, highestMs: 6000, closingWithMate: 1 });
  // Mate scores earlier in the game do not count when its last move is not one.
  const late = (n) => (n > 80 ? '+0.50/9 0.100s' : n > 70 ? '+M5/9 0.010s' : '+0.10/8 0.100s');
  const notClosing = report(parsePgn(longGame('10+0.1', late)), '10+0.1');
  assert.deepEqual(notClosing.endBeyond60BeforeMate, { ...notClosing.endBeyond60, closingWithMate: 0 });
});

test('Elo and its 95 % error bar', () => {
  // 1/3/16: score 12.5 %, Elo -400 * log10(7); per-game variance
  // (0.875^2 + 3 * 0.375^2 + 16 * 0.125^2) / 20, so the score's 95 %
  // interval is 0.125 +- 0.1175, Elo -197.9 to -848.6.
  const e = eloStats(1, 3, 16);
  assert.ok(Math.abs(e.elo - -338.04) < 0.01, String(e.elo));
  assert.ok(Math.abs(e.error - 325.35) < 0.01, String(e.error));
  // Even: 0 Elo; a clean sweep is unbounded.
  assert.equal(eloStats(5, 0, 5).elo, 0);
  assert.deepEqual([eloStats(4, 0, 0).elo, eloStats(4, 0, 0).error], [null, null]);
});

test('the command line prints the figures and refuses a file with mixed controls unless --tc is given', () => {
  const script = join(here, 'clock-report.mjs');
  const out = execFileSync(process.execPath, [script, '--engine', 'Vigil', fixture], { encoding: 'utf8' });
  assert.match(out, /^Vigil vs Opp: 2 games, 1\+0\.1 /);
  assert.match(out, /W\/D\/L: 0\/1\/1 /);
  assert.match(out, /Time forfeits: Vigil 1, opponent 0/);
  assert.match(out, /Clock at the end \(2 games\): mean 0\.175 s \(17\.5%\), lowest 0\.100 s \(10\.0%\)/);
  assert.match(out, /  of games beyond move 60: no game that long/);
  assert.doesNotMatch(out, /Moves after move 40/);
  const json = JSON.parse(execFileSync(process.execPath, [script, '--engine', 'Vigil', '--tc', '2/1', '--json', fixture], { encoding: 'utf8' }));
  assert.equal(json.controls[0].lowestMs, -100);

  const dir = mkdtempSync(join(tmpdir(), 'clock-report-'));
  try {
    const mixed = join(dir, 'mixed.pgn');
    writeFileSync(mixed, readFileSync(fixture, 'utf8') + '\n' + longGame('100000+0'));
    assert.throws(
      () => execFileSync(process.execPath, [script, '--engine', 'Vigil', mixed], { encoding: 'utf8', stdio: 'pipe' }),
      (e) => e.status === 1 && /several time controls/.test(e.stderr),
    );
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
