#!/usr/bin/env node
// A scripted UCI engine for the ponder proxy's tests. It logs every line it
// receives to the file in FAKE_LOG and answers every go with
// "bestmove e2e4 ponder e7e5" (a go ponder only after ponderhit or stop).
// FAKE_MODE makes it misbehave:
//   early  answers a go ponder at once, without waiting
//   hang   never answers a stop of a ponder search
//   crash  exits with code 3 at its second go
//   error  prints an "info string error:" line at every go
import { appendFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

const mode = process.env.FAKE_MODE ?? '';
const log = process.env.FAKE_LOG;
const say = (line) => process.stdout.write(line + '\n');
let pondering = false;
let goes = 0;

createInterface({ input: process.stdin }).on('line', (line) => {
  if (log) appendFileSync(log, line + '\n');
  const [command] = line.trim().split(/\s+/);
  if (command === 'uci') {
    say('id name Fake');
    say('option name Ponder type check default false');
    say('option name MultiPV type spin default 1 min 1 max 9');
    say('uciok');
  } else if (command === 'isready') {
    say('readyok');
  } else if (command === 'go') {
    goes++;
    if (mode === 'crash' && goes === 2) process.exit(3);
    if (mode === 'error') say('info string error: something was wrong');
    say('info depth 1 score cp 10 nodes 20 pv e2e4 e7e5');
    if (line.includes(' ponder') && mode !== 'early') pondering = true;
    else say('bestmove e2e4 ponder e7e5');
  } else if (command === 'ponderhit' && pondering) {
    pondering = false;
    say('bestmove d2d4 ponder d7d5');
  } else if (command === 'stop' && pondering) {
    if (mode === 'hang') return;
    pondering = false;
    say('bestmove g1f3 ponder g8f6');
  } else if (command === 'quit') {
    process.exit(0);
  }
});
