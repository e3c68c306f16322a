#!/usr/bin/env node
// A scripted UCI engine for the time-to-depth tool's tests. It logs every
// line it receives to the file in FAKE_LOG and answers each go at once:
// on T threads it reports depths 1 to 5 + T, depth d at 2^d * 8 / T ms
// (on a FEN that starts with "8/", 2^d / 16 / T ms) and d * 1000 * T nodes,
// with a current-move line, an info string and a second line at each
// depth, and a closing line one depth deeper at the movetime (as an engine
// stopped in its next iteration). FAKE_NO_THREADS leaves out the Threads
// option.
import { appendFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

const log = process.env.FAKE_LOG;
const say = (line) => process.stdout.write(line + '\n');
let threads = 1;
let fen = '';

createInterface({ input: process.stdin }).on('line', (line) => {
  if (log) appendFileSync(log, line + '\n');
  const words = line.trim().split(/\s+/);
  if (words[0] === 'uci') {
    say('id name Fake');
    if (!process.env.FAKE_NO_THREADS) say('option name Threads type spin default 1 min 1 max 64');
    say('uciok');
  } else if (line.startsWith('setoption name Threads value ')) {
    threads = Number(words[4]);
  } else if (words[0] === 'isready') {
    say('readyok');
  } else if (words[0] === 'position') {
    fen = words.slice(2).join(' ');
  } else if (words[0] === 'go') {
    const scale = fen.startsWith('8/') ? 1 / 16 : 8;
    for (let d = 1; d <= 5 + threads; d++) {
      const ms = Math.round((2 ** d * scale) / threads);
      say(`info depth ${d} currmove e2e4 currmovenumber 1`);
      say(`info depth ${d} seldepth ${d + 3} score cp 10 nodes ${d * 1000 * threads} nps 1 tbhits 0 time ${ms} pv e2e4`);
      say(`info string depth ${d + 1} nodes 1 time 1`);
      say(`info depth ${d} seldepth ${d + 3} score cp 20 nodes ${d * 1000 * threads + 7} nps 1 tbhits 0 time ${ms + 5} pv d2d4`);
    }
    // The closing line: the best line again, at the next depth, at the movetime.
    say(`info depth ${6 + threads} score cp 20 nodes ${99000 * threads} nps 1 tbhits 0 time ${words[2]} pv d2d4`);
    say('bestmove d2d4');
  } else if (words[0] === 'quit') {
    process.exit(0);
  }
});
