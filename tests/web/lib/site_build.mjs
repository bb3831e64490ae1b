// SPDX-License-Identifier: MIT
// Builds of the site as a deploy makes them: a copy of the built site with
// a file changed, and its service worker stamped again by the build's own
// script, so that the worker knows the changed file as its build's.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.resolve(here, '../../../apps/zubzab-web');

function worker(folder) {
  return fs.readFileSync(path.join(folder, 'sw.js'), 'utf8');
}

// The files that the worker keeps, as its build wrote them.
export function workerFiles(folder) {
  const list = worker(folder).match(/^var Files = ([^;]*);$/m)[1];
  return [...list.matchAll(/'([^']+)'/g)].map((match) => match[1]).filter((name) => name !== './' && !/^[0-9a-f]{64}$/.test(name));
}

export function workerStamp(folder) {
  return worker(folder).match(/^var Build = .*([0-9a-f]{16})';$/m)[1];
}

export function stampWorker(folder) {
  const files = workerFiles(folder);
  const run = spawnSync('cmake', [`-DSITE=${folder}`, `-DTEMPLATE=${path.join(web, 'sw.js.in')}`, `-DFILES=${files.join(';')}`,
    '-P', path.join(web, 'stamp_worker.cmake')], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`stamping the worker: ${run.stderr}`);
  return workerStamp(folder);
}

// A copy of `from` in `to`, with `edits` ({ file: (text) => text }) made
// to it; returns the new build's stamp.
export function siteBuild(from, to, edits = {}) {
  fs.cpSync(from, to, { recursive: true });
  for (const [file, edit] of Object.entries(edits)) {
    const at = path.join(to, file);
    fs.writeFileSync(at, edit(fs.readFileSync(at, 'utf8')));
  }
  return stampWorker(to);
}
