// The engine module's exports: the one entry, the timer thread's start and
// the allocator for the host's tables, beside emscripten's own thread
// runtime. No engine function may leak out another way.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';

test('the module exports EngineInit and only what its host needs', async () => {
  const glue = await readFile(new URL('../dist/vigil-engine.mjs', import.meta.url), 'utf8');
  const exported = new Set([...glue.matchAll(/Module\["_([A-Za-z0-9_]+)"\]=/g)].map((match) => match[1]));
  const runtime = (name) => name.startsWith('_') || name.startsWith('emscripten_') || name === 'pthread_self';
  const own = [...exported].filter((name) => !runtime(name)).sort();
  assert.deepEqual(own, ['EngineInit', 'StartThinkTimer', 'free', 'malloc']);
});

test('the package carries the version set in CMakeLists.txt', async () => {
  const cmake = await readFile(new URL('../../CMakeLists.txt', import.meta.url), 'utf8');
  const { version } = JSON.parse(await readFile(new URL('../package.json', import.meta.url), 'utf8'));
  assert.equal(version, /project\(Vigil VERSION (\S+)/.exec(cmake)[1]);
});
