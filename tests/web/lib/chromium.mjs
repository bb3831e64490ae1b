// SPDX-License-Identifier: MIT
// Debian's chromium, headless, driven by puppeteer-core, which uses the
// browser it is given and downloads none. The browser is found on PATH or
// in ZUBZAB_CHROMIUM; each launch gets a fresh profile, removed afterwards.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

function isProgram(file) {
  try {
    fs.accessSync(file, fs.constants.X_OK);
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

export function findChromium() {
  const setting = process.env.ZUBZAB_CHROMIUM;
  if (setting) {
    if (!isProgram(setting)) throw new Error(`ZUBZAB_CHROMIUM is ${setting}, which is no program`);
    return setting;
  }
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      if (dir && isProgram(path.join(dir, name))) return path.join(dir, name);
    }
  }
  throw new Error('no chromium on PATH (scripts/install-deps --test installs it; ZUBZAB_CHROMIUM names another)');
}

// `args`: more of chromium's own options.
export async function launchChromium({ args: more = [] } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zubzab-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    // WebGL drawn by the CPU, as on a machine without a graphics card.
    '--enable-unsafe-swiftshader',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    ...more,
  ];
  // Chromium will not start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: findChromium(),
      headless: true,
      userDataDir: profile,
      args,
      protocolTimeout: 60000,
    });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}
