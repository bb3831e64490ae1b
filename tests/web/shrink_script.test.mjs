// SPDX-License-Identifier: MIT
// The page's scripts as the site holds them (apps/zubzab-web/
// shrink_script.js): the same code lines without comments, blank lines and
// indentation, the editor deflated; a script that cannot be shrunk so, or
// a wrong call, is refused and writes nothing.
//
//   node --test shrink_script.test.mjs

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import vm from 'node:vm';
import zlib from 'node:zlib';
import { after, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const shrink = path.resolve(here, '../../apps/zubzab-web/shrink_script.js');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zubzab-shrink-test-'));
after(() => fs.rmSync(work, { recursive: true, force: true }));

function run(text, ...options) {
  const input = path.join(work, 'in.js');
  const output = path.join(work, 'out.js');
  fs.rmSync(output, { force: true });
  fs.writeFileSync(input, text);
  const done = spawnSync(process.execPath, [shrink, input, output, ...options], { encoding: 'utf8' });
  return { status: done.status, stderr: done.stderr, written: fs.existsSync(output) ? fs.readFileSync(output) : null };
}

describe('shrink_script.js', () => {
  const script = "// SPDX-License-Identifier: MIT\n// what it is\n'use strict';\n\nvar a = {\n  // a note\n  b: 'http://x', // kept\n};\n";
  const shrunk = "// SPDX-License-Identifier: MIT\n'use strict';\nvar a = {\nb: 'http://x', // kept\n};\n";

  it('keeps the licence line and the code lines, whole', () => {
    assert.deepEqual(run(script), { status: 0, stderr: '', written: Buffer.from(shrunk) });
  });

  it('deflates with --deflate', () => {
    const { status, written } = run(script, '--deflate');
    assert.equal(status, 0);
    assert.equal(zlib.inflateRawSync(written).toString(), shrunk);
  });

  const refused = [
    { name: 'a template literal', text: 'var a = `one\n  two`;\n', options: [], status: 1, says: /template literal/ },
    { name: 'an unknown option', text: script, options: ['--gzip'], status: 2, says: /^usage:/ },
  ];
  for (const { name, text, options, status, says } of refused) {
    it(`refuses ${name} and writes nothing`, () => {
      const done = run(text, ...options);
      assert.equal(done.status, status);
      assert.match(done.stderr, says);
      assert.equal(done.written, null);
    });
  }

  it('leaves every page script one that still compiles', () => {
    const folder = path.resolve(here, '../../apps/zubzab-web');
    const scripts = fs.readdirSync(folder).filter((name) => name.endsWith('.js') && name !== 'shrink_script.js');
    assert.ok(scripts.includes('editor.js') && scripts.includes('page.js'));
    for (const name of scripts) {
      const { status, stderr, written } = run(fs.readFileSync(path.join(folder, name), 'utf8'));
      assert.equal(status, 0, `${name}: ${stderr}`);
      assert.doesNotThrow(() => new vm.Script(written.toString(), { filename: name }), name);
    }
  });
});
