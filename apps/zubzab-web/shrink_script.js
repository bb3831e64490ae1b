// SPDX-License-Identifier: MIT
// Writes a page script into the site as the browser needs it: without its
// comment lines, blank lines and indentation, and deflated (raw deflate)
// with --deflate. The code's lines are kept whole, so that the browser
// runs the same statements and names the same lines' code in its errors.
// A script with a template literal (which may span lines) is refused.
// Runs at build time, under node.
//
//   node shrink_script.js IN OUT [--deflate]

'use strict';
const fs = require('fs');
const zlib = require('zlib');

const [input, output, option] = process.argv.slice(2);
if (!input || !output || (option !== undefined && option !== '--deflate')) {
  console.error('usage: node shrink_script.js IN OUT [--deflate]');
  process.exit(2);
}
const lines = fs.readFileSync(input, 'utf8').split('\n').map((line) => line.trim());
const code = lines.filter((line) => line !== '' && !line.startsWith('//'));
if (code.some((line) => line.includes('`'))) {
  console.error(`shrink_script.js: ${input} has a template literal, whose lines must stay as they are`);
  process.exit(1);
}
// The licence line stays at the top.
const text = lines[0] + '\n' + code.join('\n') + '\n';
fs.writeFileSync(output, option === '--deflate' ? zlib.deflateRawSync(text, { level: 9 }) : text);
