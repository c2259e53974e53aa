// The page's figures in headless Chromium on loopback (not a test: it only
// prints what it measures). `make web-figures`.
import { gzipSync } from 'node:zlib';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const webDir = process.env.RINDEL_WEB_DIR ?? new URL('../../build/web', import.meta.url).pathname;
const server = await serve(webDir);
const browser = await chromium.launch({ executablePath: process.env.RINDEL_CHROMIUM ?? '/usr/bin/chromium', args: ['--disable-gpu'] });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Navigation to a title that is drawn and takes clicks, then to its buttons
// enabled (the start-up step at 500 ms of game time), over five fresh visits.
const drawn = [];
const enabled = [];
let firstVisit = [];
for (let i = 0; i < 5; ++i) {
  const context = await browser.newContext();
  const page = await context.newPage();
  // The moments the page itself sees, from the start of the navigation.
  await page.addInitScript(() => {
    const watch = () => {
      const button = document.querySelector('[data-name="two1"]');
      if (document.body?.dataset.ready && !window.drawnAt) window.drawnAt = performance.now();
      if (button && !button.disabled) window.enabledAt = performance.now();
      else requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  });
  server.served.length = 0;
  await page.goto(server.url);
  await page.waitForFunction(() => window.enabledAt);
  const at = await page.evaluate(() => [window.drawnAt, window.enabledAt]);
  drawn.push(Math.round(at[0]));
  enabled.push(Math.round(at[1]));
  await page.waitForLoadState('networkidle');
  firstVisit = [...server.served];
  await context.close();
}
const bytes = firstVisit.reduce((sum, f) => sum + f.bytes, 0);
const gzipped = firstVisit.reduce((sum, f) => sum + gzipSync(readFileSync(f.file)).length, 0);
const wasmGzip = gzipSync(readFileSync(join(webDir, 'rindel_engine.wasm'))).length;
console.log(`navigation to the title drawn: median ${median(drawn)} ms (${drawn.join(', ')})`);
console.log(`navigation to its buttons enabled: median ${median(enabled)} ms (the game's own start-up step comes at 500 ms)`);
console.log(`first visit: ${firstVisit.length} files, ${bytes} bytes as sent here, ${gzipped} bytes gzip-compressed`);
console.log(`the wasm: ${readFileSync(join(webDir, 'rindel_engine.wasm')).length} bytes, ${wasmGzip} gzip-compressed`);

// A round on the real clock: the page's CPU with nobody pressing a key,
// the key to the frame that shows it, and frames dropped with both sides
// played by the strongest computer opponent.
const context = await browser.newContext();
const page = await context.newPage();
await page.goto(server.url);
await page.waitForSelector('[data-name="two1"]:not([disabled])');
await page.click('[data-name="two1"]');
await page.keyboard.press('Control+F1');
const delays = await page.evaluate(async () => {
  const out = [];
  for (let i = 0; i < 20; ++i) {
    const key = i % 2 ? 'a' : 'd';
    const before = document.querySelector('[data-name="yajiA"]').style.left;
    const shown = new Promise((resolve) => {
      document.addEventListener('keydown', (e) => {
        const at = e.timeStamp;
        requestAnimationFrame(() => resolve({ ms: performance.now() - at, changed: document.querySelector('[data-name="yajiA"]').style.left !== before }));
      }, { once: true });
    });
    document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    out.push(await shown);
    await new Promise((r) => setTimeout(r, 50));
  }
  return out;
});
console.log(`key to the frame that shows it: median ${median(delays.map((d) => d.ms)).toFixed(1)} ms, worst ${Math.max(...delays.map((d) => d.ms)).toFixed(1)} ms; shown in that frame: ${delays.filter((d) => d.changed).length}/${delays.length}`);

await page.keyboard.press('Control+F1');  // the round anew, for the idle figure
const cdp = await context.newCDPSession(page);
await cdp.send('Performance.enable');
const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
const busy = async () => (await metrics()).TaskDuration;
let t0 = Date.now();
const m0 = await metrics();
await page.waitForTimeout(8000);
const m1 = await metrics();
const seconds = (Date.now() - t0) / 1000;
const share = (name) => `${((m1[name] - m0[name]) / seconds * 100).toFixed(2)} %`;
// TaskDuration is the main thread's busy time; ThreadTime its CPU time,
// which a machine busy with other work inflates less.
console.log(`CPU of the page during an idle round: ${share('TaskDuration')} of a core (main thread, 8 s; script ${share('ScriptDuration')}, ` +
  `style ${share('RecalcStyleDuration')}, layout ${share('LayoutDuration')}; its CPU time ${share('ThreadTime')})`);
let b0;

await page.evaluate(() => { rindelPage.engine.send('cpu A 3', 'cpu B 3'); rindelPage.dropped = 0; });
// Every frame of the browser counted, and each gap of more than one and a
// half frame intervals counted as the frames it lost.
const [frames0, dropped] = await page.evaluate(() => new Promise((resolve) => {
  let n = 0;
  let lost = 0;
  const start = performance.now();
  let last = start;
  const count = (now) => {
    ++n;
    if (now - last > 1000 / 60 * 1.5) lost += Math.round((now - last) / (1000 / 60)) - 1;
    last = now;
    if (now - start < 10000) requestAnimationFrame(count);
    else resolve([n, lost]);
  };
  requestAnimationFrame(count);
}));
t0 = Date.now();
b0 = await busy();
await page.waitForTimeout(3000);
const busyShare = (await busy() - b0) / ((Date.now() - t0) / 1000);
console.log(`busy round (both sides the strongest computer), 10 s: ${frames0} frames, ${dropped} dropped; CPU ${(busyShare * 100).toFixed(1)} % of a core`);
await browser.close();
await server.close();
