// One engine on the thread that runs it: the game position (checked with
// chessops before the engine sees it), thinks under a time, a depth or no
// limit, and the engine's lines in the usual notation. A rejected position
// changes nothing: the engine keeps the previous one.
import { Chess } from 'chessops/chess';
import { parseFen, makeFen, INITIAL_FEN } from 'chessops/fen';
import { parseUci } from 'chessops/util';
import { makeSanAndPlay } from 'chessops/san';
import { EngineCore } from './engine-core.mjs';
import { TimerCells } from './timer-cells.mjs';
import { engineMoveFromUci, uciFromEngineMove } from './moves.mjs';

// The engine's time-control types used here. The exact type never ends by
// its own test and takes no extension: the host's timer ends the think.
const FixedDepth = 0;
const ExactTime = 4;
const Unlimited = 7;  // outside the engine's table: no timer of its own
export const MaxDepth = 60;      // in the engine's units, two to a quiet ply
export const LongestMoveTimeMs = 24 * 3600 * 1000;
const MateBound = 9900;
const MateScore = 9998;

export class PositionError extends Error {}

// What chessops's error codes mean, in words.
const Problems = {
  ERR_FEN: 'it is not position text (FEN)',
  ERR_BOARD: 'the board field is wrong',
  ERR_POCKETS: 'the board field is wrong',
  ERR_TURN: 'the side to move must be w or b',
  ERR_CASTLING: 'the castling field is wrong',
  ERR_EP_SQUARE: 'the en-passant field is wrong',
  ERR_HALFMOVES: 'the halfmove clock is wrong',
  ERR_FULLMOVES: 'the move number is wrong',
  ERR_REMAINING_CHECKS: 'the board field is wrong',
  ERR_EMPTY: 'the board is empty',
  ERR_KINGS: 'each side needs exactly one king',
  ERR_OPPOSITE_CHECK: 'the side not to move is in check',
  ERR_PAWNS_ON_BACKRANK: 'a pawn stands on the first or last rank',
  ERR_IMPOSSIBLE_CHECK: 'the check cannot have come from a legal move',
  ERR_VARIANT: 'not a standard chess position',
};
const problem = (error) => Problems[error.message] ?? error.message;

// A chess position from FEN text and moves in long algebraic text, or a
// PositionError that says what is wrong.
export function readPosition(fen = INITIAL_FEN, moves = []) {
  const setup = parseFen(String(fen).trim());
  if (setup.isErr) throw new PositionError(`malformed position text: ${problem(setup.error)}`);
  const game = Chess.fromSetup(setup.value);
  if (game.isErr) throw new PositionError(`impossible position: ${problem(game.error)}`);
  const start = game.value;
  const position = start.clone();
  const played = [];
  for (const text of moves) {
    const move = typeof text === 'string' ? parseUci(text) : undefined;
    if (!move || !position.isLegal(move)) throw new PositionError(`illegal move ${text} after ${played.join(' ') || 'the start'}`);
    played.push(text);
    position.play(move);
  }
  return { start, position, moves: played };
}

// The score as the side to move sees it, and as a mate in n moves (negative
// when it is mated) when the engine has found one.
export function describeScore(score) {
  if (Math.abs(score) < MateBound) return { cp: score };
  const plies = MateScore - Math.abs(score);
  return { cp: score, mate: Math.sign(score) * Math.max(1, Math.ceil(plies / 2)) };
}

export class EngineSession {
  // `module`: the created emscripten module.
  constructor(module) {
    this.timer = new TimerCells(module);
    this.core = new EngineCore(module, {
      line: (report) => this.onLine(report),
      currentMove: () => this.pollStop(),
      setTimer: (ms) => this.onSetTimer(ms),
    });
    this.moveDeadline = null;
    if (module._StartThinkTimer(this.timer.address, this.core.functions) !== 0)
      throw new Error('the engine could not start its timer thread');
    this.game = readPosition();
    this.hashBytes = 0;
    this.newGame();
  }

  newGame(hashBytes = this.hashBytes) {
    this.hashBytes = hashBytes;
    const size = this.core.newGame(hashBytes);
    if (size === 0) throw new Error('no memory for the transposition table');
    this.loaded = false;
    return size;
  }

  // Sets the position; throws a PositionError, changing nothing, when the
  // text or a move is wrong.
  setPosition(fen, moves) {
    this.game = readPosition(fen ?? INITIAL_FEN, moves ?? []);
    this.loaded = false;
  }

  // Gives the engine the game: the position text (the board, side, castling
  // and en-passant fields), the move number and every move.
  loadGame() {
    if (this.loaded) return;
    const setup = this.game.start.toSetup();
    const text = makeFen(setup).split(' ').slice(0, 4).join(' ');
    if (this.core.setPosition(text) !== 0) throw new PositionError(`the engine refused the position ${text}`);
    this.core.setMoveNumber(setup.fullmoves);
    for (const uci of this.game.moves) {
      const { move, promotionLetter } = engineMoveFromUci(uci);
      if (this.core.playMove(move, promotionLetter) !== 0) throw new PositionError(`the engine refused the move ${uci}`);
    }
    this.loaded = true;
  }

  // Thinks on the game position: { movetime } ms, { depth } units, or
  // { infinite: true } until stopped. `stopGeneration` is the stop count
  // when the think was asked for: a stop after that ends it, even one that
  // came before it started. `onLine` receives every line as it comes.
  think({ movetime, depth, infinite, lines = 1, stopGeneration = this.timer.stopGeneration() }, onLine) {
    this.loadGame();
    this.stopGeneration = stopGeneration;
    this.onLineReport = onLine;
    this.lastLine = null;
    const legal = [...this.game.position.allDests()].some(([, dests]) => dests.nonEmpty());
    const started = performance.now();
    if (legal && this.pollStop()) {
      // Stopped before it began: the quickest think that still gives a move.
      this.stopGeneration = this.timer.stopGeneration();
      this.core.setTimeControl(FixedDepth, 2);
      this.core.go(lines, 0);
    } else if (legal) {
      if (depth !== undefined) {
        this.core.setTimeControl(FixedDepth, clampInteger(depth, 1, MaxDepth));
        this.core.go(lines, 0);
      } else if (movetime !== undefined) {
        const ms = clampInteger(movetime, 1, LongestMoveTimeMs);
        this.core.setTimeControl(ExactTime, Math.ceil(ms / 1000));
        this.moveDeadline = started + ms;
        this.core.go(lines, 0);
        this.moveDeadline = null;
        this.timer.cancel();
      } else if (infinite) {
        this.core.setTimeControl(Unlimited);
        this.core.go(lines, 1);
      } else {
        throw new Error('a think needs movetime, depth or infinite');
      }
    }
    const line = this.lastLine;
    return {
      bestMove: line?.pv[0] ?? null,
      ponder: line?.pv[1] ?? null,
      line,
      elapsedMs: Math.round(performance.now() - started),
    };
  }

  // The engine asks for its timer at the start of a timed think and cancels
  // it at the end. Whatever whole seconds the exact type asked for, the
  // timer thread calls TimeUp at the think's own time, counted from the
  // start of the think; TimeUp then stops it (the type takes no extension).
  onSetTimer(ms) {
    if (ms > 0 && this.moveDeadline !== null) this.timer.arm(Math.max(1, Math.round(this.moveDeadline - performance.now())));
    else if (ms <= 0) this.timer.cancel();
    return 0;
  }

  // A stop asked for since the think was: StopNow from this thread, for a
  // stop that the timer thread delivered before the think began.
  pollStop() {
    if (this.timer.stopGeneration() === this.stopGeneration) return false;
    this.core.stopNow();
    return true;
  }

  onLine({ linesDone, depth, score, elapsedMs, moves, failHigh, nodes }) {
    const position = this.game.position.clone();
    const pv = [];
    const san = [];
    for (const move of moves) {
      const uci = uciFromEngineMove(move, (square) => position.board.get(square)?.role === 'pawn');
      const parsed = uci && parseUci(uci);
      if (!parsed || !position.isLegal(parsed)) break;
      pv.push(uci);
      san.push(makeSanAndPlay(position, parsed));
    }
    if (pv.length === 0) return;
    this.lastLine = { linesDone, depth, ...describeScore(score), elapsedMs, nodes, failHigh, pv, san };
    this.onLineReport?.(this.lastLine);
    this.pollStop();
  }
}

function clampInteger(value, low, high) {
  const number = Math.trunc(Number(value));
  if (!Number.isFinite(number)) throw new RangeError(`not a number: ${value}`);
  return Math.min(high, Math.max(low, number));
}
