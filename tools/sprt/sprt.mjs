#!/usr/bin/env node
// A sequential probability ratio test on the PGN of a match: does one
// engine gain elo1 Elo on the other (H1) or nothing beyond elo0 (H0)?
// Read it as games finish; it says "continue" until the log-likelihood
// ratio leaves its bounds, then which hypothesis it accepts.
//
// The LLR is the usual normal approximation of the generalised test: with
// N units (games, or pairs of games), their mean score m and its variance
// v, LLR = N (s1 - s0) (2 m - s0 - s1) / (2 v), where s0 and s1 are the
// scores that elo0 and elo1 mean (s = 1 / (1 + 10^(-elo / 400))). The
// bounds are ln(beta / (1 - alpha)) and ln((1 - beta) / alpha).
//
// Models: "trinomial" takes each game as a unit (win, draw, loss);
// "pentanomial" (the default) takes the two games of an opening, one with
// each colour, as one unit scoring 0, 1/4, 1/2, 3/4 or 1. Pairs follow the
// match runner: game k (Round k + 1) plays opening floor(k / 2), so Rounds
// 2j - 1 and 2j are a pair (in each file on its own: several runs of the
// runner, each with its own seed, make one test). A pair with one game
// still to come is left out (and counted as pending); so is any game
// without a result.
//
// usage: node sprt.mjs --engine NAME [--elo0 0] [--elo1 15] [--alpha 0.05]
//        [--beta 0.05] [--model pentanomial|trinomial] [--json] FILE.pgn...
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { parsePgn } from '../clock/clock-report.mjs';

export const MODELS = ['pentanomial', 'trinomial'];
const Z95 = 1.959964;

export function expectedScore(elo) {
  return 1 / (1 + 10 ** (-elo / 400));
}

export function eloOfScore(score) {
  return -400 * Math.log10(1 / score - 1);
}

export function bounds(alpha, beta) {
  return { lower: Math.log(beta / (1 - alpha)), upper: Math.log((1 - beta) / alpha) };
}

// counts[i] units each scoring values[i] (in [0, 1]).
function moments(values, counts) {
  const n = counts.reduce((a, b) => a + b, 0);
  if (n === 0) return { n, mean: NaN, variance: NaN };
  const mean = values.reduce((sum, x, i) => sum + x * counts[i], 0) / n;
  const variance = values.reduce((sum, x, i) => sum + (x - mean) ** 2 * counts[i], 0) / n;
  return { n, mean, variance };
}

export const TRINOMIAL_VALUES = [0, 0.5, 1]; // loss, draw, win
export const PENTANOMIAL_VALUES = [0, 0.25, 0.5, 0.75, 1]; // the pair's points / 2

// The LLR of H1 against H0 for units scoring values[i] counts[i] times.
// 0 while the units show no variance (no information on it yet).
export function llr(values, counts, elo0, elo1) {
  const { n, mean, variance } = moments(values, counts);
  if (!(variance > 0)) return 0;
  const s0 = expectedScore(elo0);
  const s1 = expectedScore(elo1);
  return (n * (s1 - s0) * (2 * mean - s0 - s1)) / (2 * variance);
}

// The Elo the units' mean score means, with its 95 % error (half the Elo
// width of mean +- 1.96 standard errors); null where unbounded.
export function eloEstimate(values, counts) {
  const { n, mean, variance } = moments(values, counts);
  if (n === 0 || mean <= 0 || mean >= 1) return { elo: null, error95: null };
  const half = Z95 * Math.sqrt(variance / n);
  const lo = mean - half;
  const hi = mean + half;
  const error95 = lo <= 0 || hi >= 1 ? null : (eloOfScore(hi) - eloOfScore(lo)) / 2;
  return { elo: eloOfScore(mean), error95 };
}

// The test's state: LLR, bounds and the decision ('H1', 'H0' or 'continue').
export function sprt(values, counts, { elo0 = 0, elo1 = 15, alpha = 0.05, beta = 0.05 } = {}) {
  const b = bounds(alpha, beta);
  const value = llr(values, counts, elo0, elo1);
  const decision = value >= b.upper ? 'H1' : value <= b.lower ? 'H0' : 'continue';
  return { llr: value, ...b, decision };
}

// The score of `engine` in a game: 1, 0.5, 0, or null (not its game, or no result).
function scoreOf(game, engine) {
  const { White, Black, Result } = game.headers;
  const points = { '1-0': 1, '1/2-1/2': 0.5, '0-1': 0 }[Result];
  if (points === undefined) return null;
  if (White === engine) return points;
  if (Black === engine) return 1 - points;
  return null;
}

// W/D/L of `engine` and its pairs' counts [0, 1/4, 1/2, 3/4, 1] from parsed
// games; a game's `source` (its file) keeps the Rounds of different runs apart.
export function tally(games, engine) {
  const trinomial = [0, 0, 0];
  const pairs = new Map();
  for (const game of games) {
    const score = scoreOf(game, engine);
    if (score === null) continue;
    trinomial[score * 2] += 1;
    const round = Number(game.headers.Round);
    if (!Number.isInteger(round) || round < 1) throw new Error(`a game of ${engine} without its Round`);
    const pair = `${game.source ?? ''}:${Math.floor((round - 1) / 2)}`;
    if (!pairs.has(pair)) pairs.set(pair, []);
    pairs.get(pair).push(score);
  }
  const pentanomial = [0, 0, 0, 0, 0];
  let pending = 0;
  for (const scores of pairs.values()) {
    if (scores.length > 2) throw new Error(`more than two games of ${engine} in one pair of Rounds`);
    if (scores.length === 1) pending += 1;
    else pentanomial[(scores[0] + scores[1]) * 2] += 1;
  }
  const [losses, draws, wins] = trinomial;
  return { wins, draws, losses, trinomial, pentanomial, pending };
}

export function analyse(games, engine, options = {}) {
  const model = options.model ?? 'pentanomial';
  if (!MODELS.includes(model)) throw new Error(`unknown model ${model}`);
  const t = tally(games, engine);
  const [values, counts] = model === 'trinomial' ? [TRINOMIAL_VALUES, t.trinomial] : [PENTANOMIAL_VALUES, t.pentanomial];
  const elo0 = options.elo0 ?? 0;
  const elo1 = options.elo1 ?? 15;
  return {
    engine,
    model,
    elo0,
    elo1,
    alpha: options.alpha ?? 0.05,
    beta: options.beta ?? 0.05,
    games: t.wins + t.draws + t.losses,
    wins: t.wins,
    draws: t.draws,
    losses: t.losses,
    pentanomial: t.pentanomial,
    pending: t.pending,
    ...eloEstimate(values, counts),
    ...sprt(values, counts, options),
  };
}

export function formatState(s) {
  const elo = s.elo === null ? 'unbounded' : `${s.elo.toFixed(1)} +- ${s.error95 === null ? 'inf' : s.error95.toFixed(1)}`;
  return [
    `SPRT of ${s.engine}: H0 ${s.elo0} Elo, H1 ${s.elo1} Elo, alpha ${s.alpha}, beta ${s.beta}, ${s.model}`,
    `Games: ${s.games}   W/D/L: ${s.wins}/${s.draws}/${s.losses}   pairs [0 1/4 1/2 3/4 1]: [${s.pentanomial.join(' ')}]` +
      (s.pending ? `   (${s.pending} pair(s) pending)` : ''),
    `Elo: ${elo} (95 %)`,
    `LLR: ${s.llr.toFixed(2)}   bounds [${s.lower.toFixed(2)}, ${s.upper.toFixed(2)}]   ${
      s.decision === 'continue' ? 'continue' : `accepts ${s.decision}`
    }`,
  ].join('\n');
}

const USAGE =
  'usage: node sprt.mjs --engine NAME [--elo0 0] [--elo1 15] [--alpha 0.05] [--beta 0.05] ' +
  '[--model pentanomial|trinomial] [--json] FILE.pgn...';

export function main(args) {
  const options = {};
  const files = [];
  let engine = null;
  let json = false;
  const numbers = { '--elo0': 'elo0', '--elo1': 'elo1', '--alpha': 'alpha', '--beta': 'beta' };
  for (let i = 0; i < args.length; i++) {
    const a = args[i];
    if (a === '--engine') engine = args[++i];
    else if (a === '--model') options.model = args[++i];
    else if (a === '--json') json = true;
    else if (numbers[a]) options[numbers[a]] = Number(args[++i]);
    else if (a.startsWith('--')) {
      console.error(`sprt: unknown option ${a}\n${USAGE}`);
      return 2;
    } else files.push(a);
  }
  const valid =
    engine &&
    files.length &&
    Object.values(options).every((v) => typeof v === 'string' || Number.isFinite(v)) &&
    (options.alpha ?? 0.05) > 0 && (options.alpha ?? 0.05) < 1 &&
    (options.beta ?? 0.05) > 0 && (options.beta ?? 0.05) < 1 &&
    (options.elo1 ?? 15) > (options.elo0 ?? 0) &&
    MODELS.includes(options.model ?? 'pentanomial');
  if (!valid) {
    console.error(USAGE);
    return 2;
  }
  let state;
  try {
    const games = files.flatMap((f, source) => parsePgn(readFileSync(f, 'utf8')).map((g) => ({ ...g, source })));
    state = analyse(games, engine, options);
  } catch (e) {
    console.error(`sprt: ${e.message}`);
    return 1;
  }
  console.log(json ? JSON.stringify(state) : formatState(state));
  return 0;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) process.exitCode = main(process.argv.slice(2));
