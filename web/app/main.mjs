// The page: play against Vigil or analyse with it. The game is kept here
// (chessops); the engine gets the start position and the moves before every
// think, in its own worker.
import { Chessground } from 'chessground';
import { chessgroundDests } from 'chessops/compat';
import { makeFen, INITIAL_FEN } from 'chessops/fen';
import { makeSquare, parseSquare, parseUci } from 'chessops/util';
import { makeSanAndPlay } from 'chessops/san';
import { Vigil, readPosition } from '../src/vigil.mjs';

const $ = (id) => document.getElementById(id);
const Opponent = { white: 'black', black: 'white' };

const game = {
  startFen: INITIAL_FEN,
  moves: [],          // long algebraic text
  playerColour: 'white',
  control: { kind: 'move', ms: 3000 },
  clock: null,        // { white, black } ms left, with the increment
  over: null,         // the result text once the game has ended
};
let vigil = null;
let mode = 'play';
let thinkTicket = 0;  // the current think; a reply to an older one is dropped

function position() { return readPosition(game.startFen, game.moves).position; }

const board = Chessground($('board'), {
  movable: { free: false, showDests: true, events: { after: (orig, dest) => onBoardMove(orig, dest) } },
  premovable: { enabled: false },
  highlight: { lastMove: true, check: true },
  animation: { duration: 150 },
});

// ---- the board and the panels ------------------------------------------

function render() {
  const pos = position();
  const turn = pos.turn;
  const ours = mode === 'analyse' || (!game.over && turn === game.playerColour && !thinking());
  const last = game.moves.at(-1);
  board.set({
    fen: makeFen(pos.toSetup()),
    orientation: mode === 'play' ? game.playerColour : board.state.orientation,
    turnColor: turn,
    check: pos.isCheck() ? turn : false,
    lastMove: last ? [last.slice(0, 2), last.slice(2, 4)] : undefined,
    movable: { color: ours ? turn : undefined, dests: ours ? chessgroundDests(pos) : new Map() },
  });
  $('fen').value = makeFen(pos.toSetup());
  // The game so far, for scripts that drive the page (the browser tests).
  document.body.dataset.moves = game.moves.join(' ');
  document.body.dataset.fen = $('fen').value;
  renderMoveList();
  renderClocks();
  $('take-back').disabled = mode !== 'play' || game.moves.length === 0;
  $('take-back-one').disabled = game.moves.length === 0;
}

function renderMoveList() {
  const replay = readPosition(game.startFen, []).position;
  const list = $('move-list');
  list.replaceChildren();
  list.start = replay.fullmoves;
  let item = null;
  for (const uci of game.moves) {
    if (replay.turn === 'white' || item === null) {
      item = document.createElement('li');
      if (replay.turn === 'black') item.append('… ');
      list.append(item);
    }
    item.append(makeSanAndPlay(replay, parseUci(uci)) + ' ');
  }
  list.scrollTop = list.scrollHeight;
}

function renderClocks() {
  const shown = mode === 'play' && game.clock !== null;
  const [top, bottom] = [$('clock-top'), $('clock-bottom')];
  // Hidden, the clocks keep their room: the board must not move under the
  // pointer (chessground keeps its bounds).
  top.style.visibility = bottom.style.visibility = shown ? 'visible' : 'hidden';
  if (!shown) return;
  const bottomColour = game.playerColour;
  const running = game.over ? null : position().turn;
  for (const [element, colour] of [[bottom, bottomColour], [top, Opponent[bottomColour]]]) {
    const ms = Math.max(0, game.clock[colour]);
    const seconds = Math.ceil(ms / 1000);
    element.textContent = `${colour === game.playerColour ? 'You' : 'Vigil'}  ${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
    element.classList.toggle('running', running === colour);
  }
}

function setStatus(text) { $('status').textContent = text; }

function showEvaluation(line, turn) {
  // From white's side: a mate fills the bar, a score bends towards it.
  const white = turn === 'white' ? 1 : -1;
  const share = line.mate !== undefined ? (line.mate * white > 0 ? 1 : 0) : 0.5 + 0.5 * Math.tanh((line.cp * white) / 400);
  $('eval-fill').style.height = `${(share * 100).toFixed(1)}%`;
}

function scoreText(line, turn) {
  const white = turn === 'white' ? 1 : -1;
  if (line.mate !== undefined) return `#${line.mate * white}`;
  const pawns = (line.cp * white) / 100;
  return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

function nodesText(nodes) {
  if (nodes >= 1e6) return `${(nodes / 1e6).toFixed(1)} M nodes`;
  return nodes >= 1e4 ? `${Math.round(nodes / 1e3)} k nodes` : `${nodes} nodes`;
}

// ---- moves -------------------------------------------------------------

// chessground gives castling as the king's two-square move or as the king
// taking its rook; the engine and the move list take the king's move.
function uciFromBoard(orig, dest) {
  const pos = position();
  const from = parseSquare(orig);
  let to = parseSquare(dest);
  const piece = pos.board.get(from);
  const target = pos.board.get(to);
  if (piece?.role === 'king' && target?.role === 'rook' && target.color === piece.color)
    to = (from & ~7) | (to > from ? 6 : 2);
  const lastRank = (to >> 3) === 0 || (to >> 3) === 7;
  return makeSquare(from) + makeSquare(to) + (piece?.role === 'pawn' && lastRank ? 'q' : '');
}

function onBoardMove(orig, dest) {
  play(uciFromBoard(orig, dest));
  if (mode === 'play' && !game.over) vigilMoves();
  else if (mode === 'analyse') analyse();
}

function play(uci) {
  if (game.clock) {
    const mover = position().turn;
    game.clock[mover] += game.clock.increment;
  }
  game.moves.push(uci);
  checkEnd();
  render();
}

function checkEnd() {
  const pos = position();
  const outcome = pos.outcome();
  if (outcome) {
    game.over = outcome.winner ? `${pos.isCheckmate() ? 'Checkmate' : 'Game over'}: ${outcome.winner} wins` :
      pos.isStalemate() ? 'Draw: stalemate' : 'Draw: insufficient material';
  } else if (pos.halfmoves >= 100) {
    game.over = 'Draw: fifty moves';
  } else if (repetitions() >= 3) {
    game.over = 'Draw: threefold repetition';
  }
  if (game.over) setStatus(game.over);
}

function repetitions() {
  const { start } = readPosition(game.startFen, []);
  const replay = start.clone();
  const key = (p) => makeFen(p.toSetup()).split(' ').slice(0, 4).join(' ');
  const seen = new Map([[key(replay), 1]]);
  let most = 1;
  for (const uci of game.moves) {
    replay.play(parseUci(uci));
    const count = (seen.get(key(replay)) ?? 0) + 1;
    seen.set(key(replay), count);
    most = Math.max(most, count);
  }
  return most;
}

// ---- thinking ----------------------------------------------------------

let clockTimer = null;
function thinking() { return vigil !== null && vigil.thinking > 0; }

function vigilTimeMs() {
  if (game.control.kind === 'move') return game.control.ms;
  // From the clock: a thirtieth of what is left and most of the increment,
  // never within half a second of the flag.
  const left = game.clock[Opponent[game.playerColour]];
  return Math.max(50, Math.min(left - 500, left / 30 + game.clock.increment * 0.8));
}

async function vigilMoves() {
  const ticket = ++thinkTicket;
  setStatus('Vigil is thinking…');
  try {
    await vigil.position({ fen: game.startFen, moves: game.moves });
    const thought = vigil.think({ movetime: vigilTimeMs() });
    render();
    const { bestMove, line } = await thought;
    if (ticket !== thinkTicket || game.over) return;
    if (line) showEvaluation(line, position().turn);
    if (bestMove === null) return;
    play(bestMove);
    if (!game.over) setStatus(`Vigil played ${line.san[0]} — your move`);
  } catch (error) {
    setStatus(`The engine failed: ${error.message}`);
  } finally {
    if (ticket === thinkTicket) render();
  }
}

// The clocks: the side to move loses the time that passes, shown ten
// times a second, and a side whose clock runs out loses.
function startClock() {
  stopClock();
  if (!game.clock || mode !== 'play') return;
  let last = performance.now();
  clockTimer = setInterval(() => {
    const now = performance.now();
    if (game.over) return stopClock();
    const side = position().turn;
    game.clock[side] -= now - last;
    last = now;
    if (game.clock[side] <= 0) {
      game.over = side === game.playerColour ? 'You lost on time' : 'Vigil lost on time';
      thinkTicket++;
      vigil.stop();
      setStatus(game.over);
      stopClock();
      render();
    }
    renderClocks();
  }, 100);
}
function stopClock() { clearInterval(clockTimer); clockTimer = null; }

async function analyse() {
  const ticket = ++thinkTicket;
  vigil.stop();
  const pos = position();
  $('lines').replaceChildren();
  if (pos.isEnd()) {
    $('analysis-summary').textContent = pos.isCheckmate() ? 'Checkmate' : 'No legal move: draw';
    return;
  }
  $('analysis-summary').textContent = 'Vigil is thinking…';
  try {
    await vigil.position({ fen: game.startFen, moves: game.moves });
    await vigil.think({
      infinite: true,
      onLine: (line) => {
        if (ticket !== thinkTicket) return;
        showEvaluation(line, pos.turn);
        $('analysis-summary').textContent =
          `${scoreText(line, pos.turn)}  depth ${line.depth}  ${nodesText(line.nodes)}  ${(line.elapsedMs / 1000).toFixed(1)} s`;
        const text = `${scoreText(line, pos.turn)} (${line.depth}) ${line.san.join(' ')}`;
        // The think's last report repeats its best line.
        if ($('lines').firstChild?.textContent === text) return;
        const item = document.createElement('li');
        item.textContent = text;
        $('lines').prepend(item);
        while ($('lines').children.length > 8) $('lines').lastChild.remove();
      },
    });
  } catch (error) {
    $('analysis-summary').textContent = `The engine failed: ${error.message}`;
  }
}

// ---- controls ----------------------------------------------------------

function readControl() {
  const [kind, a, b] = $('time-control').value.split(':');
  if (kind === 'move') return { control: { kind, ms: Number(a) }, clock: null };
  const ms = Number(a) * 1000;
  return { control: { kind }, clock: { white: ms, black: ms, increment: Number(b) * 1000 } };
}

function newGame(startFen = INITIAL_FEN) {
  thinkTicket++;
  vigil?.stop();
  stopClock();
  Object.assign(game, { startFen, moves: [], over: null, playerColour: $('colour').value }, readControl());
  $('eval-fill').style.height = '50%';
  vigil?.newGame();
  render();
  setStatus(mode === 'play' ? 'Your move' : '');
  startClock();
  afterChange();
}

// Whoever is to move next gets going.
function afterChange() {
  if (!vigil) return;
  if (mode === 'analyse') analyse();
  else if (!game.over && position().turn !== game.playerColour) vigilMoves();
  else setStatus(game.over ?? 'Your move');
}

function takeBack(count) {
  thinkTicket++;
  vigil.stop();
  stopClock();
  game.moves.splice(Math.max(0, game.moves.length - count));
  game.over = null;
  render();
  startClock();
  afterChange();
}

$('new-game').addEventListener('click', () => newGame());
$('take-back').addEventListener('click', () => {
  // Back to the last position in which it was your move.
  const pos = position();
  takeBack(pos.turn === game.playerColour ? 2 : 1);
});
$('take-back-one').addEventListener('click', () => takeBack(1));
$('colour').addEventListener('change', () => newGame(game.startFen));
$('time-control').addEventListener('change', () => newGame(game.startFen));
$('start-position').addEventListener('click', () => { $('position-error').textContent = ''; newGame(); });
$('position-form').addEventListener('submit', (event) => {
  event.preventDefault();
  const text = $('fen').value.trim();
  try {
    readPosition(text, []);
  } catch (error) {
    $('position-error').textContent = `Refused: ${error.message}`;
    return;
  }
  $('position-error').textContent = '';
  newGame(text);
});
for (const radio of document.querySelectorAll('input[name=mode]')) {
  radio.addEventListener('change', () => {
    mode = radio.value;
    thinkTicket++;
    vigil.stop();
    stopClock();
    $('analysis').hidden = mode !== 'analyse';
    $('play-settings').hidden = mode !== 'play';
    game.over = null;
    checkEnd();
    render();
    startClock();
    afterChange();
  });
}

render();
try {
  if (!globalThis.crossOriginIsolated) throw new Error('the page must be served cross-origin isolated (see make web-serve)');
  vigil = await Vigil.create({
    workerUrl: new URL('./worker.mjs', import.meta.url),
    engineUrl: new URL('./engine/vigil-engine.mjs', import.meta.url),
  });
  $('engine-state').textContent = 'Vigil is ready';
  document.body.dataset.engine = 'ready';
  newGame();
} catch (error) {
  $('engine-state').textContent = `The engine could not start: ${error.message}`;
  document.body.dataset.engine = 'failed';
}
