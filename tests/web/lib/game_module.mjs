// SPDX-License-Identifier: MIT
// Hands a test the game's module, the object that page.js gives the
// game's factory (ZubZab) and that the game fills with its calls
// (setMuted, pressKey, restart, ...): the factory is wrapped as the page
// defines it. To be installed before the page loads.
export async function exposeGameModule(page) {
  await page.evaluateOnNewDocument(() => {
    let factory;
    Object.defineProperty(window, 'ZubZab', {
      configurable: true,
      get: () => factory && ((settings) => {
        window.__zubzabModule = settings;
        return factory(settings);
      }),
      set: (made) => { factory = made; },
    });
  });
}

// Every audio context the page makes runs at `rate`, and each is kept in
// window.__zubzabContexts for the test to look at.
export async function forceSampleRate(page, rate) {
  await page.evaluateOnNewDocument((forced) => {
    const Base = window.AudioContext;
    if (!Base) return;
    window.__zubzabContexts = [];
    window.AudioContext = class extends Base {
      constructor(options) {
        super({ ...options, sampleRate: forced });
        window.__zubzabContexts.push(this);
      }
    };
  }, rate);
}
