// SPDX-License-Identifier: MIT
// The game's page in a browser tab, seen as a player sees it: the canvas's
// own pixels, the keys and taps that reach it, what it says in its console.

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Opens the page; everything that goes wrong in it (console errors, page
// errors, failed or refused requests) is kept in `problems`.
export async function openGamePage(browser, siteUrl, { viewport, beforeLoad } = {}) {
  const page = await browser.newPage();
  const problems = [];
  const messages = [];
  page.on('console', (message) => {
    messages.push({ type: message.type(), text: message.text() });
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`${response.status()} for ${response.url()}`);
  });
  page.on('request', (request) => {
    if (!request.url().startsWith(siteUrl) && !request.url().startsWith('data:') && !request.url().startsWith('blob:')) {
      problems.push(`fetched from elsewhere: ${request.url()}`);
    }
  });
  if (viewport) await page.setViewport(viewport);
  if (beforeLoad) await beforeLoad(page);
  await page.goto(siteUrl, { waitUntil: 'load' });
  return { page, problems, messages };
}

// Before the page loads: a browser without WebGL2, whose canvases give
// none, so that the page draws with the 2D canvas alone.
export const withoutWebGL2 = (page) => page.evaluateOnNewDocument(() => {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
  };
});

// Before the page loads: WebGL2 that does not say what draws it, as a
// graphics card's would, so that the page draws with it even here, where
// the CPU draws it.
export const withWebGL2 = (page) => page.evaluateOnNewDocument(() => {
  const getExtension = WebGL2RenderingContext.prototype.getExtension;
  WebGL2RenderingContext.prototype.getExtension = function (name) {
    return name === 'WEBGL_debug_renderer_info' ? null : getExtension.call(this, name);
  };
});

// The canvas as it holds its pixels (not as it is scaled on the page): RGB.
// Read through a copy: the page's own canvas is not set up for reading
// back, and the browser would say so in the console.
export async function readCanvas(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const copy = new OffscreenCanvas(canvas.width, canvas.height);
    const context = copy.getContext('2d', { willReadFrequently: true });
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < pixels.length; i += 4) {
      binary += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
    }
    return { width: canvas.width, height: canvas.height, data: btoa(binary) };
  });
  return { width, height, rgb: Buffer.from(data, 'base64') };
}

export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return a.width * a.height + b.width * b.height;
  let count = 0;
  for (let i = 0; i < a.width * a.height; ++i) {
    const at = i * 3;
    if (a.rgb[at] !== b.rgb[at] || a.rgb[at + 1] !== b.rgb[at + 1] || a.rgb[at + 2] !== b.rgb[at + 2]) ++count;
  }
  return count;
}

// Waits until the canvas is the shot, pixel for pixel. The text screen's
// cursor blinks, and a shot shows it on: within a second the two agree.
export async function waitForPicture(page, shot, timeoutMs = 5000) {
  const until = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await readCanvas(page);
    const differing = differingPixels(last, shot);
    if (differing === 0) return { equal: true, differing: 0, canvas: last };
    if (Date.now() > until) return { equal: false, differing, canvas: last };
    await sleep(20);
  }
}

// Follows the play screen in every animation frame, in the page: the
// ball's and the paddle's places as zubzab-sim's trace gives them (the
// images' top-left corners), and the page's clock.
export async function startWatching(page, palette) {
  await page.evaluate((ball, paddle) => {
    const canvas = document.getElementById('screen');
    const same = (data, at, rgb) => data[at] === rgb[0] && data[at + 1] === rgb[1] && data[at + 2] === rgb[2];
    const watch = { samples: [], on: true };
    const copy = new OffscreenCanvas(320, 200).getContext('2d', { willReadFrequently: true });
    window.__zubzabWatch = watch;
    const sample = () => {
      if (!watch.on) return;
      requestAnimationFrame(sample);
      const t = performance.now();
      if (canvas.width !== 320) {
        watch.samples.push({ t, ball: null, paddle: null });
        return;
      }
      copy.drawImage(canvas, 0, 0);
      const data = copy.getImageData(0, 0, 320, 200).data;
      let found = null;
      // Inside the walls (three pixels thick) and above the paddle's row.
      for (let y = 7; y < 175 && !found; ++y) {
        for (let x = 7; x <= 313; ++x) {
          if (same(data, (y * 320 + x) * 4, ball)) {
            found = [x - 1, y - 1];
            break;
          }
        }
      }
      let left = null;
      for (let x = 7; x <= 313 && left === null; ++x) {
        for (let y = 175; y <= 181; ++y) {
          if (same(data, (y * 320 + x) * 4, paddle)) {
            left = x - 1;
            break;
          }
        }
      }
      watch.samples.push({ t, ball: found, paddle: left });
    };
    requestAnimationFrame(sample);
  }, palette[1], palette[2]);
}

export async function takeSamples(page) {
  return page.evaluate(() => {
    const samples = window.__zubzabWatch.samples;
    window.__zubzabWatch.samples = [];
    return samples;
  });
}

export async function stopWatching(page) {
  await page.evaluate(() => {
    window.__zubzabWatch.on = false;
  });
}

// Waits for the first sample that passes `test`.
export async function waitForSample(page, test, timeoutMs = 5000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    for (const sample of await takeSamples(page)) if (test(sample)) return sample;
    if (Date.now() > until) return null;
    await sleep(15);
  }
}
