// SPDX-License-Identifier: MIT
// Writes a script of the page as the site serves it: without comments and
// blanks, its local names shortened (the names that the page's scripts
// share, at their top level, stay). The page is downloaded; its sources
// are where it is read.
//   node minify_script.js IN OUT
'use strict';

const fs = require('fs');
let terser;
try {
  terser = require('terser');
} catch (error) {
  console.error('minify_script.js: terser is missing (scripts/install-deps --web installs it): ' + error.message);
  process.exit(1);
}

const [from, to] = process.argv.slice(2);
if (!from || !to) {
  console.error('usage: node minify_script.js IN OUT');
  process.exit(2);
}
const source = fs.readFileSync(from, 'utf8');
const licence = source.match(/^\/\/ SPDX-License-Identifier: .*/);
terser.minify(source, {
  compress: {passes: 2},
  mangle: true,
  format: {comments: false, preamble: licence ? licence[0] : undefined},
}).then((result) => {
  // Written beside, then moved: a build that stops midway leaves no half script.
  fs.writeFileSync(to + '.part', result.code + '\n');
  fs.renameSync(to + '.part', to);
}, (error) => {
  console.error(`minify_script.js: ${from}: ${error.message}`);
  process.exit(1);
});
