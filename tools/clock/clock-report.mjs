#!/usr/bin/env node
// Reads the PGN of a match (each move comment carries the move's time, as
// in "{+0.35/12 0.512s}") and tells how one engine spent its clock: W/D/L
// with Elo, the mean time of a move by phase of the game, the clock after
// its 40th and 60th move and at the end (of all games, and of those in
// which it made more than 60 moves), time forfeits, and for a repeating
// control (40 moves in 60 s) the time left at each control.
//
// The clocks are replayed from the move times: with base B, increment I
// and (for a repeating control) M moves per period, the clock before the
// engine's k-th move of the game is B * ceil(k / M) + (k - 1) * I less the
// time of its first k - 1 moves (a sudden-death control has one period).
// "After move k" counts move k's increment but not a period that starts
// with move k + 1, so after move 40 of 40 moves in 60 s it is what was
// left at the control. Moves are the engine's own, counted from the start
// of the game (an opening position's moves are not its).
//
// The control is the PGN's TimeControl tag ("10+0.1", "60") or --tc, which
// also takes repeating controls ("40/60", "40/60+1"). A move that takes
// longer than its clock plus --margin ms loses on time there, even when
// the match runner played with another clock (games played through the
// repeating-control proxy, whose runner clock is huge): such a game is
// scored as a loss of the side that overstepped first, and its moves after
// that point are left out.
//
// usage: node clock-report.mjs --engine NAME [--tc CONTROL] [--margin MS] [--json] FILE.pgn...
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const PHASES = [
  { name: 'moves 1-20', from: 1, to: 20 },
  { name: 'moves 21-40', from: 21, to: 40 },
  { name: 'moves 41 on', from: 41, to: Infinity },
];
// Bands of the clock before a move, in % of the base (the period for a
// repeating control): the time of a move should fall with them.
const BANDS = [80, 60, 40, 20, 10, 0, -Infinity];

// "10+0.1", "60", "40/60", "40/60+0.5" (seconds) -> { baseMs, incMs, moves (0: sudden death), text }
export function parseControl(text) {
  const m = String(text ?? '').trim().match(/^(?:(\d+)\/)?(\d+(?:\.\d+)?)(?:\+(\d+(?:\.\d+)?))?$/);
  if (!m) return null;
  const moves = m[1] ? Number(m[1]) : 0;
  if (m[1] && moves < 1) return null;
  return { baseMs: Number(m[2]) * 1000, incMs: Number(m[3] ?? 0) * 1000, moves, text: String(text).trim() };
}

// Splits a PGN text into games: { headers, moves: [{ side, san, ms }] }.
export function parsePgn(text) {
  const games = [];
  let game = null;
  let movetext = '';
  const finish = () => {
    if (game) games.push(finishGame(game, movetext));
    game = null;
    movetext = '';
  };
  for (const line of text.split(/\r?\n/)) {
    const tag = line.match(/^\s*\[(\w+)\s+"((?:[^"\\]|\\.)*)"\]\s*$/);
    if (tag) {
      if (game && movetext.trim()) finish();
      if (!game) game = { headers: {} };
      game.headers[tag[1]] = tag[2].replace(/\\(.)/g, '$1');
    } else if (game) {
      movetext += line + '\n';
    }
  }
  finish();
  return games;
}

function finishGame(game, movetext) {
  const fen = game.headers.FEN;
  let side = fen ? (fen.split(/\s+/)[1] === 'b' ? 'b' : 'w') : 'w';
  const moves = [];
  const tokens = movetext.match(/\{[^}]*\}|;[^\n]*|\S+/g) ?? [];
  let depth = 0; // inside a variation
  for (let tok of tokens) {
    if (tok.startsWith('{')) {
      const last = moves[moves.length - 1];
      const t = tok.match(/(?:^|[\s{])(\d+(?:\.\d+)?)s(?=[\s,}])/);
      if (depth === 0 && last && last.ms == null && t) {
        last.ms = Number(t[1]) * 1000;
        last.score = tok.match(/^\{\s*([+-]?(?:M\d+|\d+(?:\.\d+)?))\//)?.[1] ?? null;
      }
      continue;
    }
    if (tok.startsWith(';') || tok.startsWith('$')) continue;
    if (tok === '(') depth++;
    if (tok === ')') depth--;
    if (tok === '(' || tok === ')' || depth > 0) continue;
    tok = tok.replace(/^\d+\.+/, '');
    if (!tok || /^(1-0|0-1|1\/2-1\/2|\*)$/.test(tok)) continue;
    moves.push({ side, san: tok, ms: null, score: null });
    side = side === 'w' ? 'b' : 'w';
  }
  return { headers: game.headers, moves };
}

// One side's clock through its moves (times in ms). Returns the clock
// before and after each move and the index of the first move that
// overstepped (clock + margin), or -1.
export function replayClock(times, control, marginMs = 100) {
  const per = control.moves || Infinity;
  const before = [];
  const after = [];
  let used = 0;
  let flag = -1;
  times.forEach((t, i) => {
    const k = i + 1;
    const periods = per === Infinity ? 1 : Math.ceil(k / per);
    const b = control.baseMs * periods + (k - 1) * control.incMs - used;
    used += t;
    before.push(b);
    after.push(control.baseMs * periods + k * control.incMs - used);
    if (flag < 0 && t > b + marginMs) flag = i;
  });
  return { before, after, flag };
}

const other = (side) => (side === 'w' ? 'b' : 'w');

// The games of `engine` replayed under `control`.
export function analyse(games, engine, control, marginMs = 100) {
  const out = [];
  for (const g of games) {
    const h = g.headers;
    const side = h.White === engine ? 'w' : h.Black === engine ? 'b' : null;
    if (!side) continue;
    const opponent = side === 'w' ? h.Black : h.White;
    if (g.moves.some((m) => m.ms == null)) throw new Error(`game ${h.Round ?? '?'} (${h.White} - ${h.Black}): a move without its time`);
    // Ply indexes of each side's moves, and their clocks.
    const plies = { w: [], b: [] };
    g.moves.forEach((m, i) => plies[m.side].push(i));
    const clock = {};
    for (const s of ['w', 'b']) clock[s] = replayClock(plies[s].map((i) => g.moves[i].ms), control, marginMs);
    // The first overstep in the order of play ends the game.
    let flagPly = Infinity;
    let flagSide = null;
    for (const s of ['w', 'b']) {
      if (clock[s].flag >= 0 && plies[s][clock[s].flag] < flagPly) {
        flagPly = plies[s][clock[s].flag];
        flagSide = s;
      }
    }
    let score = h.Result === '1-0' ? 1 : h.Result === '0-1' ? 0 : h.Result === '1/2-1/2' ? 0.5 : null;
    if (score != null && side === 'b') score = 1 - score;
    let forfeit = null; // 'engine' or 'opponent'
    if (flagSide) {
      forfeit = flagSide === side ? 'engine' : 'opponent';
      score = flagSide === side ? 0 : 1;
    } else if (h.Termination === 'time forfeit' && score != null && score !== 0.5) {
      forfeit = score === 0 ? 'engine' : 'opponent';
    }
    const n = plies[side].filter((p) => p < flagPly).length;
    const mine = clock[side];
    out.push({
      round: h.Round,
      opponent,
      score,
      forfeit,
      times: plies[side].slice(0, n).map((i) => g.moves[i].ms),
      scores: plies[side].slice(0, n).map((i) => g.moves[i].score),
      before: mine.before.slice(0, n),
      after: mine.after.slice(0, n),
    });
  }
  return out;
}

const eloOf = (p) => (p <= 0 ? -Infinity : p >= 1 ? Infinity : -400 * Math.log10(1 / p - 1) + 0); // + 0: no -0

// Logistic Elo and half the width of its 95 % interval, from the spread
// of the per-game scores; null where unbounded.
export function eloStats(w, d, l) {
  const n = w + d + l;
  if (n === 0) return { score: null, elo: null, error: null };
  const s = (w + d / 2) / n;
  const variance = (w * (1 - s) ** 2 + d * (0.5 - s) ** 2 + l * s ** 2) / n;
  const se = Math.sqrt(variance / n);
  const z = 1.959963984540054;
  const finite = (x) => (Number.isFinite(x) ? x : null);
  return { score: s, elo: finite(eloOf(s)), error: finite((eloOf(s + z * se) - eloOf(s - z * se)) / 2) };
}

const mean = (xs) => (xs.length ? xs.reduce((a, b) => a + b, 0) / xs.length : null);
function spread(xs) {
  if (!xs.length) return { games: 0, meanMs: null, lowestMs: null, highestMs: null };
  return { games: xs.length, meanMs: mean(xs), lowestMs: Math.min(...xs), highestMs: Math.max(...xs) };
}

// Moves after move 40 that ended under QUICK_MS (the engine stopped by
// itself: a mate found, a position won or lost by far, a tablebase hit),
// each keeping most of the increment; and how far the clock rose again
// from its lowest point after move 40 to the end of games beyond move 60.
const QUICK_MS = 30;
const DECISIVE_PAWNS = 3;
const isMate = (score) => score != null && /M/.test(score);
function quickMoves(rows) {
  const late = rows.flatMap((r) => r.times.map((t, i) => ({ t, score: r.scores?.[i] ?? null })).slice(40));
  const quick = late.filter((m) => m.t < QUICK_MS);
  const mate = quick.filter((m) => isMate(m.score)).length;
  const decisive = quick.filter((m) => m.score != null && !isMate(m.score) && Math.abs(Number(m.score)) >= DECISIVE_PAWNS).length;
  const rises = rows.filter((r) => r.after.length > 60).map((r) => r.after[r.after.length - 1] - Math.min(...r.after.slice(39)));
  return { moves: late.length, quick: quick.length, mate, decisive, riseMs: mean(rises), riseGames: rises.length };
}

// The clock of a game beyond move 60 before the moves scored as a mate that
// close it (the engine plays those at once, banking the increment each
// time): the clock after its last move not scored as a mate, or at the end
// when its last move is not. Also how many of those games close so.
function endBeforeClosingMate(rows) {
  const clocks = [];
  let closing = 0;
  for (const r of rows.filter((row) => row.after.length > 60)) {
    const scores = r.scores ?? [];
    let k = r.after.length - 1;
    while (k >= 0 && isMate(scores[k])) k--;
    if (k < r.after.length - 1) closing++;
    if (k >= 0) clocks.push(r.after[k]);
  }
  return { ...spread(clocks), closingWithMate: closing };
}

export function summarise(rows, control) {
  const w = rows.filter((r) => r.score === 1).length;
  const d = rows.filter((r) => r.score === 0.5).length;
  const l = rows.filter((r) => r.score === 0).length;
  const unscored = rows.filter((r) => r.score == null).length;
  const period = control.baseMs;
  const phases = PHASES.map((p) => {
    const ts = rows.flatMap((r) => r.times.filter((_, i) => i + 1 >= p.from && i + 1 <= p.to));
    return { name: p.name, moves: ts.length, meanMs: mean(ts) };
  });
  const bands = [];
  for (let i = 0; i + 1 < BANDS.length; i++) {
    const hi = i === 0 ? Infinity : BANDS[i - 1];
    const lo = BANDS[i];
    const ts = rows.flatMap((r) => r.times.filter((_, k) => (r.before[k] / period) * 100 >= lo && (r.before[k] / period) * 100 < hi));
    const name = hi === Infinity ? `${lo}% and more` : lo === -Infinity ? `under ${hi}%` : `${lo}-${hi}%`;
    if (ts.length) bands.push({ name, moves: ts.length, meanMs: mean(ts) });
  }
  const afterMove = (k) => spread(rows.filter((r) => r.after.length >= k).map((r) => r.after[k - 1]));
  const controls = [];
  if (control.moves) {
    for (let c = 1; ; c++) {
      const k = c * control.moves;
      const left = rows.filter((r) => r.after.length >= k).map((r) => r.after[k - 1]);
      if (!left.length) break;
      controls.push({ control: c, atMove: k, ...spread(left) });
    }
  }
  const allControls = spread(rows.flatMap((r) => (control.moves ? r.after.filter((_, i) => (i + 1) % control.moves === 0) : [])));
  return {
    control: control.text,
    games: rows.length,
    opponents: [...new Set(rows.map((r) => r.opponent))],
    wins: w,
    draws: d,
    losses: l,
    unscored,
    ...eloStats(w, d, l),
    moves: rows.reduce((a, r) => a + r.times.length, 0),
    meanMoveMs: mean(rows.flatMap((r) => r.times)),
    phases,
    bands,
    after40: afterMove(40),
    after60: afterMove(60),
    end: spread(rows.filter((r) => r.after.length).map((r) => r.after[r.after.length - 1])),
    endBeyond60: spread(rows.filter((r) => r.after.length > 60).map((r) => r.after[r.after.length - 1])),
    endBeyond60BeforeMate: endBeforeClosingMate(rows),
    quickAfter40: quickMoves(rows),
    forfeits: { engine: rows.filter((r) => r.forfeit === 'engine').length, opponent: rows.filter((r) => r.forfeit === 'opponent').length },
    controls,
    allControls,
  };
}

const sec = (ms) => (ms == null ? '-' : `${(ms / 1000).toFixed(ms != null && Math.abs(ms) < 10000 ? 3 : 1)} s`);
const pct = (ms, base) => (ms == null ? '-' : `${((ms / base) * 100).toFixed(1)}%`);

export function formatReport(engine, s, control) {
  const base = control.baseMs;
  const kind = control.moves
    ? `${control.moves} moves in ${base / 1000} s${control.incMs ? ` + ${control.incMs / 1000} s a move` : ''}, repeating`
    : `${base / 1000} s + ${control.incMs / 1000} s a move, sudden death`;
  const lines = [];
  lines.push(`${engine} vs ${s.opponents.join(', ') || '-'}: ${s.games} games, ${s.control} (${kind})`);
  const elo = s.elo == null ? (s.score == null ? 'Elo -' : 'Elo unbounded') : `Elo ${s.elo >= 0 ? '+' : ''}${s.elo.toFixed(0)} ± ${s.error == null ? 'unbounded' : s.error.toFixed(0)} (95%)`;
  lines.push(`W/D/L: ${s.wins}/${s.draws}/${s.losses}${s.unscored ? ` (${s.unscored} unfinished)` : ''}   score ${s.score == null ? '-' : `${(s.score * 100).toFixed(1)}%`}   ${elo}`);
  lines.push(`Time forfeits: ${engine} ${s.forfeits.engine}, opponent ${s.forfeits.opponent}`);
  lines.push(`Time per move: all ${sec(s.meanMoveMs)} (${s.moves} moves)`);
  for (const p of s.phases) lines.push(`  ${p.name.padEnd(12)} ${sec(p.meanMs).padStart(9)}  (${p.moves} moves)`);
  lines.push(`Time per move by the clock before it (% of ${control.moves ? 'the period' : 'the base'}):`);
  for (const b of s.bands) lines.push(`  ${b.name.padEnd(12)} ${sec(b.meanMs).padStart(9)}  (${b.moves} moves)`);
  const clockLine = (label, c, unit = 'games') =>
    c.games
      ? `${label} (${c.games} ${unit}): mean ${sec(c.meanMs)} (${pct(c.meanMs, base)}), lowest ${sec(c.lowestMs)} (${pct(c.lowestMs, base)}), highest ${sec(c.highestMs)} (${pct(c.highestMs, base)})`
      : `${label}: no game that long`;
  lines.push(clockLine('Clock after move 40', s.after40));
  lines.push(clockLine('Clock after move 60', s.after60));
  lines.push(clockLine('Clock at the end', s.end));
  lines.push(clockLine('  of games beyond move 60', s.endBeyond60));
  if (s.endBeyond60BeforeMate.closingWithMate)
    lines.push(clockLine(`  the same before the moves scored as a mate that close ${s.endBeyond60BeforeMate.closingWithMate} of them`, s.endBeyond60BeforeMate));
  const q = s.quickAfter40;
  if (q.moves) {
    lines.push(
      `Moves after move 40 under ${QUICK_MS} ms: ${q.quick} of ${q.moves} (${((q.quick / q.moves) * 100).toFixed(1)}%), ` +
        `${q.mate} of them scored as a mate, ${q.decisive} at ${DECISIVE_PAWNS} pawns or more`,
    );
    if (q.riseGames) lines.push(`  the clock rose from its lowest after move 40 to the end by ${pct(q.riseMs, base)} of the base (${q.riseGames} games beyond move 60)`);
  }
  if (control.moves) {
    lines.push(clockLine('Left at the controls, all', s.allControls, 'controls'));
    for (const c of s.controls) lines.push(clockLine(`  control ${c.control} (move ${c.atMove})`, c));
  }
  return lines.join('\n');
}

const USAGE = 'usage: node clock-report.mjs --engine NAME [--tc CONTROL] [--margin MS] [--json] FILE.pgn...';

function main(argv) {
  let engine = null;
  let tcText = null;
  let margin = 100;
  let json = false;
  const files = [];
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--engine') engine = argv[++i];
    else if (a === '--tc') tcText = argv[++i];
    else if (a === '--margin') margin = Number(argv[++i]);
    else if (a === '--json') json = true;
    else if (a === '--help' || a === '-h') {
      console.log(USAGE);
      return 0;
    } else if (a.startsWith('--')) {
      console.error(`clock-report: unknown option ${a}\n${USAGE}`);
      return 2;
    } else files.push(a);
  }
  if (!engine || !files.length || !Number.isFinite(margin)) {
    console.error(USAGE);
    return 2;
  }
  const games = files.flatMap((f) => parsePgn(readFileSync(f, 'utf8')));
  const played = games.filter((g) => g.headers.White === engine || g.headers.Black === engine);
  if (!played.length) {
    console.error(`clock-report: no game of ${engine} in ${files.join(' ')}`);
    return 1;
  }
  if (!tcText) {
    const tags = [...new Set(played.map((g) => g.headers.TimeControl ?? '-'))];
    if (tags.length !== 1) {
      console.error(`clock-report: the games have several time controls (${tags.join(', ')}); give one with --tc`);
      return 1;
    }
    tcText = tags[0];
  }
  const control = parseControl(tcText);
  if (!control) {
    console.error(`clock-report: not a clock: ${tcText} (give --tc like 10+0.1, 60 or 40/60)`);
    return 1;
  }
  let rows;
  try {
    rows = analyse(played, engine, control, margin);
  } catch (e) {
    console.error(`clock-report: ${e.message}`);
    return 1;
  }
  const s = summarise(rows, control);
  console.log(json ? JSON.stringify({ engine, ...s }) : formatReport(engine, s, control));
  return 0;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) process.exitCode = main(process.argv.slice(2));
