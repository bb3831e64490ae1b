// SPDX-License-Identifier: MIT
// What each browser test file stands on: a scratch folder, zubzab-sim's
// shots of the screens that the tests wait for, the built site served on
// loopback and a headless chromium, all set up before the file's tests and
// taken down after them.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchChromium } from './chromium.mjs';
import { findSim, simShot } from './sim.mjs';
import { serveSite } from './site_server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const siteFolder = process.env.ZUBZAB_WEB_SITE || path.resolve(here, '../../../build-web/site');

// zubzab-sim's screens by name: the keys of the run and the moment shot.
const Screens = {
  intro: [null, 500],
  title: ['100:space', 2000],
  // The closing notice is the same screen however the program is left.
  closing: ['100:esc', 100],
};

// Registers the set-up for the file's tests, and returns what it sets up
// once it has run: { work, sim, shots, site, chromium }. `setUp(fixture)`
// adds the file's own (more of zubzab-sim) before the site is served;
// `serve: false` leaves the serving to the tests.
export function browserFixture(name, { setUp, serve = true } = {}) {
  const fixture = { work: null, sim: null, shots: {}, site: null, chromium: null };
  before(async () => {
    if (!fs.existsSync(path.join(siteFolder, 'index.html'))) {
      throw new Error(`no site at ${siteFolder} (scripts/web --build-only builds it, or set ZUBZAB_WEB_SITE)`);
    }
    fixture.work = fs.mkdtempSync(path.join(os.tmpdir(), `zubzab-${name}-test-`));
    fixture.sim = findSim();
    for (const [screen, [keys, atMs]] of Object.entries(Screens)) {
      fixture.shots[screen] = simShot(fixture.sim, fixture.work, screen, keys, atMs);
    }
    if (setUp) await setUp(fixture);
    if (serve) fixture.site = await serveSite(siteFolder);
    fixture.chromium = await launchChromium();
  });
  after(async () => {
    await fixture.chromium?.close();
    await fixture.site?.close();
    if (fixture.work) fs.rmSync(fixture.work, { recursive: true, force: true });
  });
  return fixture;
}
