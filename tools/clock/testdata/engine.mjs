#!/usr/bin/env node
// A scripted UCI engine for the repeat proxy's tests: it logs every line
// it receives to the file in FAKE_LOG and answers each go with
// "bestmove e2e4" after FAKE_DELAY_MS milliseconds (default 0).
import { appendFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

const log = process.env.FAKE_LOG;
const delay = Number(process.env.FAKE_DELAY_MS ?? 0);
const say = (line) => process.stdout.write(line + '\n');

createInterface({ input: process.stdin }).on('line', (line) => {
  if (log) appendFileSync(log, line + '\n');
  const [command] = line.trim().split(/\s+/);
  if (command === 'uci') {
    say('id name Fake');
    say('uciok');
  } else if (command === 'isready') {
    say('readyok');
  } else if (command === 'go') {
    setTimeout(() => say('bestmove e2e4'), delay);
  } else if (command === 'quit') {
    process.exit(0);
  }
});
