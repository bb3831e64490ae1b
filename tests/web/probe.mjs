import { launchChromium } from './lib/chromium.mjs';
import { serveSite } from './lib/site_server.mjs';
import { openGamePage, sleep } from './lib/game_page.mjs';
const site = await serveSite('/work/wt/page/build-web/site');
const c = await launchChromium();
const vps = {
  'p360x640': {width:360,height:640,deviceScaleFactor:2,isMobile:true,hasTouch:true},
  'p412x915': {width:412,height:915,deviceScaleFactor:2.625,isMobile:true,hasTouch:true},
  'l640x360': {width:640,height:360,deviceScaleFactor:2,isMobile:true,hasTouch:true},
  'l844x390': {width:844,height:390,deviceScaleFactor:3,isMobile:true,hasTouch:true},
  'd1366x768': {width:1366,height:768},
  'd1366x768t': {width:1366,height:768,hasTouch:true},
  'd1920x1080': {width:1920,height:1080},
};
for (const [name, vp] of Object.entries(vps)) {
  const tab = await openGamePage(c.browser, site.url, { viewport: vp });
  await sleep(1500);
  const r = await tab.page.evaluate(() => {
    const shown = document.querySelector('#screen:not([hidden]), #view:not([hidden])');
    const b = shown.getBoundingClientRect();
    const keys = [...document.querySelectorAll('#touch [data-key]')].map(k => { const r = k.getBoundingClientRect(); return `${k.dataset.key}:${r.left|0},${r.top|0} ${r.width|0}x${r.height|0}`; }).filter(s => !s.endsWith(' 0x0'));
    return { input: document.documentElement.dataset.input, scale: document.getElementById('stage').dataset.scale, canvas: `${b.left.toFixed(2)},${b.top.toFixed(2)} ${b.width.toFixed(2)}x${b.height.toFixed(2)}`, keys, title: document.title, loading: document.getElementById('loading').hidden };
  });
  console.log(name, JSON.stringify(r), tab.problems);
  await tab.page.screenshot({ path: `/tmp/shot-${name}.png` });
  await tab.page.close();
}
await c.close(); await site.close();
