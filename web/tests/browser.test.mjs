// The page in a real browser: headless Chromium from Debian, driven by
// playwright-core, against the built page (make web) served on 127.0.0.1.
// The game's clock is moved by the test (?clock=manual), never by waiting.
//   node --test web/tests/browser.test.mjs   (RINDEL_WEB_DIR, RINDEL_SIM)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const webDir = process.env.RINDEL_WEB_DIR ?? new URL('../../build/web', import.meta.url).pathname;
const simulator = process.env.RINDEL_SIM ?? new URL('../../build/sim/rindel-sim', import.meta.url).pathname;
const chromiumPath = process.env.RINDEL_CHROMIUM ?? '/usr/bin/chromium';
if (!existsSync(chromiumPath)) {
  console.log(`SKIP: no Chromium at ${chromiumPath} (tools/setup.sh installs Debian's chromium)`);
  process.exit(77);
}
const scratch = mkdtempSync(join(tmpdir(), 'rindel-web-'));

let server;
let browser;

before(async () => {
  server = await serve(webDir);
  browser = await chromium.launch({ executablePath: chromiumPath, args: ['--disable-gpu'] });
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// A fresh page (its own storage) at the title, its clock held.
async function openGame({ storage, viewport = { width: 1000, height: 700 } } = {}) {
  const context = await browser.newContext({ viewport, acceptDownloads: true });
  if (storage !== undefined) {
    await context.addInitScript((text) => {
      if (!sessionStorage.getItem('seeded')) {
        localStorage.setItem('rindel.settings', text);
        sessionStorage.setItem('seeded', '1');
      }
    }, storage);
  }
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${server.url}?clock=manual`);
  await page.waitForSelector('body[data-ready="1"]');
  return { page, context, errors };
}

const advance = (page, ms) => page.evaluate((n) => rindelPage.advanceBy(n), ms);
const state = (page) => page.evaluate(() => rindelPage.engine.state());

async function menu(page, topIndex, ...names) {
  await page.locator('.menu-top').nth(topIndex).click();
  for (const name of names) await page.locator(`.menu-item[data-name="${name}"]`).click();
}

async function startVersus(page) {
  await advance(page, 600);  // the title's start-up step enables the buttons
  await page.click('[data-name="two1"]');
  await page.keyboard.press('Control+F1');
  await advance(page, 100);
}

describe('the title', () => {
  test('loads with the buttons enabled after the start-up step, and a click chooses a mode', async () => {
    const { page, context, errors } = await openGame();
    assert.equal(await page.locator('[data-name="two1"]').isDisabled(), true);
    await advance(page, 600);
    assert.equal(await page.evaluate(() => rindelPage.sound.context), null, 'no sound before a key or click');
    assert.equal(await page.locator('[data-name="two1"]').isDisabled(), false);
    await page.click('[data-name="one1"]');
    assert.equal((await state(page)).front, 'training');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('a versus round', () => {
  test('both players move and place with their own keys until the round ends', async () => {
    const { page, context } = await openGame();
    await startVersus(page);
    let s = await state(page);
    assert.equal(s.versus.roundActive, 1);
    const cursors = (x) => [x.versus.A.slotCursor, x.versus.B.slotCursor];
    const [a0, b0] = cursors(s);
    await page.keyboard.press('d');
    await page.keyboard.press('4');
    s = await state(page);
    assert.deepEqual(cursors(s), [a0 + 1, b0 - 1], 'D moves side A right, 4 moves side B left');
    // The tune started with the stage sounds once the first key let the page make sound.
    await page.waitForFunction(() => rindelPage.sound.played.includes('Velmo.mid'));
    // Each player picks a slot and a column; the pieces land on their boards.
    for (const key of ['s', '5', 's', '5']) {
      await page.keyboard.press(key);
      await advance(page, 500);  // the next phase starts at the turn's next tick
    }
    await advance(page, 1000);
    s = await state(page);
    const filled = (side) => side.board.join('').replace(/0/g, '').length;
    assert.ok(filled(s.versus.A) > 0 && filled(s.versus.B) > 0, 'both boards hold a piece');
    // With no more keys a side's countdown runs out and the round ends.
    for (let i = 0; i < 120 && !(await state(page)).modal.length; ++i) await advance(page, 1000);
    s = await state(page);
    assert.match(s.modal.join(), /Mw[12]Form/);
    // The winner's voice at the end.
    await page.waitForFunction(() => rindelPage.sound.played.some((f) => /^(TOVA|LIRRA)1\.wav$/.test(f)));
    assert.equal(await page.locator('.modal-layer [data-name="Labell1"]').count(), 1);
    await page.keyboard.press('Enter');
    assert.deepEqual((await state(page)).modal, []);
    await context.close();
  });

  test('draws every step from a shown state that agrees with the full state, each picture the one it names', async () => {
    const { page, context, errors } = await openGame();
    // Each entry of what the page drew from is the full state's own.
    const agrees = (shown, full, path) => {
      for (const [key, value] of Object.entries(shown)) {
        if (value && typeof value === 'object' && !Array.isArray(value)) agrees(value, full[key], `${path}.${key}`);
        else assert.deepEqual(value, full[key], `${path}.${key}`);
      }
    };
    // What a picture element shows: the one image of it in sight, by its picture's name. A slot's
    // still is its part of its row's canvas: it must hold, pixel for pixel, its picture drawn at the
    // size it has on screen, and the canvas as many pixels as its box has on screen.
    const drawn = async (names) => {
      await page.waitForFunction(() => rindelPage.stillsWaiting.size === 0);
      return page.evaluate((list) => Promise.all(list.map(async (name) => {
        const node = document.querySelector(`#rindel > .window [data-name="${name}"]`);
        if ('picture' in node.dataset) {
          const row = node.parentElement.querySelector(`canvas[data-stills="${name[1]}"]`);
          const snap = (r) => [r.left, r.top, r.right, r.bottom].map((v) => Math.round(v * devicePixelRatio));
          const [left, top, right, bottom] = snap(row.getBoundingClientRect());
          if (row.width !== right - left || row.height !== bottom - top) return `${row.width}x${row.height} pixels for a ${right - left}x${bottom - top} box`;
          const [l, t, r, b] = snap(node.getBoundingClientRect());
          const part = row.getContext('2d').getImageData(l - left, t - top, r - l, b - t);
          const fresh = document.createElement('canvas');
          Object.assign(fresh, { width: r - l, height: b - t });
          if (node.dataset.picture) {
            const image = new Image();
            image.src = rindelPage.pictureUrl(node.dataset.picture);
            await image.decode();
            fresh.getContext('2d').drawImage(image, 0, 0, fresh.width, fresh.height);
          }
          const want = fresh.getContext('2d').getImageData(0, 0, fresh.width, fresh.height);
          if (part.data.join() !== want.data.join()) return `not ${node.dataset.picture || 'empty'}`;
          return node.dataset.picture || null;
        }
        const seen = [node, ...node.querySelectorAll('img')].filter((img) => img.tagName === 'IMG' && getComputedStyle(img).visibility === 'visible');
        return seen.map((img) => new URL(img.src).pathname.split('/').pop().split('-')[0]).join() || null;
      })), names);
    };
    // A countdown's value is one of the copies of its label kept for each value: exactly one of them
    // in sight, with the value's text, and (`looks`) drawn pixel for pixel as the label itself is
    // when it is given that text instead (`swap`: 'label' shows it so, 'back' undoes that).
    const countdown = ({ name, swap }) => {
      const node = document.querySelector(`#rindel > .window [data-name="${name}"]`);
      const caption = node.querySelector('.caption');
      if (swap === 'back') {
        caption.textContent = node.ownText;
        node.style.visibility = 'hidden';
        node.copyShown.style.visibility = '';
        return null;
      }
      const shown = [node, ...node.parentElement.querySelectorAll(`[data-copy-of="${name}"]`)].filter((e) => getComputedStyle(e).visibility === 'visible');
      const r = node.getBoundingClientRect();
      const swapped = swap === 'label' && shown.length === 1 && shown[0] !== node;
      if (swapped) {
        node.ownText = caption.textContent;
        node.copyShown = shown[0];
        shown[0].style.visibility = 'hidden';
        caption.textContent = shown[0].textContent;
        node.style.visibility = '';
      }
      return { texts: shown.map((e) => e.textContent), swapped, clip: { x: r.left, y: r.top, width: r.width, height: r.height } };
    };
    const countdowns = async (names, looks) => {
      const out = [];
      for (const name of names) {
        const { texts, clip } = await page.evaluate(countdown, { name });
        if (!looks || texts.length !== 1) {
          out.push(texts.join('+'));
          continue;
        }
        const shown = await page.screenshot({ clip });
        const { swapped } = await page.evaluate(countdown, { name, swap: 'label' });
        const plain = await page.screenshot({ clip });
        if (swapped) await page.evaluate(countdown, { name, swap: 'back' });
        out.push(shown.equals(plain) ? texts[0] : `${texts[0]}, drawn otherwise than its label`);
      }
      return out;
    };
    const check = async (mode, letters, looks = false) => {
      const [shown, full] = await page.evaluate(() => [rindelPage.state, rindelPage.engine.state()]);
      agrees(shown, full, 'state');
      for (const letter of letters) {
        const side = shown[mode][letter];
        assert.deepEqual(await countdowns([`itime${letter}`, `ptime${letter}`], looks), [side.itime, side.ptime], `${mode} ${letter} countdowns at ${full.t} ms`);
        const s = letter.toLowerCase();
        const names = [];
        const wanted = [];
        for (let r = 1; r <= 10; ++r) {
          for (let c = 1; c <= 6; ++c) {
            const code = Number(side.board[10 - r][c - 1]);
            names.push(`${s}${c}${r === 10 ? 'x' : r}`);
            wanted.push(code ? `uitem${code}a` : r === 10 ? null : `un${c}`);
          }
        }
        for (let i = 1; i <= 6; ++i) {
          names.push(`s${s}${i}`);
          wanted.push(side.slotFrame[i - 1]);
        }
        names.push(`aya${letter}`);
        wanted.push(side.cursorPicture === 'toumei' ? null : side.cursorPicture);
        assert.deepEqual(await drawn(names), wanted, `${mode} ${letter} at ${full.t} ms`);
      }
    };
    await startVersus(page);
    // The slot frames blink through their stills and back; pieces land.
    for (const [i, key] of ['', 'd', 's', '5', '', 's', '4', '5', '', 'a', 's', '5'].entries()) {
      if (key) await page.keyboard.press(key);
      await advance(page, 250);
      await check('versus', ['A', 'B'], i % 4 === 3);
    }
    // At another size of the window (another zoom) the stills are drawn anew for it.
    await page.setViewportSize({ width: 1283, height: 771 });
    await advance(page, 500);
    await check('versus', ['A', 'B'], true);
    for (let i = 0; i < 120 && !(await state(page)).modal.length; ++i) await advance(page, 1000);
    await check('versus', ['A', 'B']);  // with the result dialog on top
    await page.keyboard.press('Enter');
    await menu(page, 0, 'title1');
    await advance(page, 100);
    await page.click('[data-name="one1"]');
    await page.keyboard.press('Control+F1');
    await advance(page, 100);
    for (const key of ['', 's', '', 'd', 's', '']) {
      if (key) await page.keyboard.press(key);
      await advance(page, 300);
      await check('training', ['A'], key === 'd');
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('nothing on show or heard changes before the moment the engine names for the page\'s next wake', async () => {
    const { page, context } = await openGame();
    await startVersus(page);
    // Rounds to their result dialog, each idle or with keys at some steps (the
    // boards then fall, mirror and clear), the full state compared a
    // millisecond before each named moment with the state after the last.
    const late = await page.evaluate(() => {
      const e = rindelPage.engine;
      const full = () => {
        const s = e.state();
        delete s.t;
        return JSON.stringify(s);
      };
      const bad = [];
      const round = (mode, keys) => {
        e.send(`mode ${mode}`, 'stage 1');
        e.newEvents();
        for (let step = 0; step < 600 && e.state().modal.length === 0; ++step) {
          if (keys[step]) e.send(...keys[step].split(',').map((k) => `key ${k}`));
          const due = e.nextDue();
          if (due > e.now() + 60000) {
            bad.push(`${mode}: no wake named at ${e.now()} ms`);
            break;
          }
          const before = full();
          e.advanceTo(due - 1, { exactly: true });
          if (full() !== before || e.newEvents().length) bad.push(`${mode}: changed before ${due} ms`);
          e.advanceTo(due, { exactly: true });
          e.newEvents();
        }
        if (e.state().modal.length === 0) bad.push(`${mode}: the round did not end`);
        e.send('ok');
      };
      round('versus', {});
      round('versus', { 3: 'd,4', 6: 's,5', 14: 's,5', 20: 'a,6', 24: 's,5', 31: 's,5', 40: 's', 48: 's' });
      round('training', { 2: 's', 8: 's', 15: 'd', 16: 's', 25: 's' });
      return bad;
    });
    assert.deepEqual(late, []);
    // The tasks the page's engine let pass as quiet changed nothing: rindel-sim, which runs every
    // task, replays the session to the same final state.
    const file = join(scratch, 'quiet.txt');
    writeFileSync(file, await page.evaluate(() => rindelPage.engine.recording()));
    const final = /^# final (.*)$/m.exec(readFileSync(file, 'utf8'))[1];
    assert.equal(execFileSync(simulator, [file], { encoding: 'utf8' }).trim().split('\n').pop(), final);
    await context.close();
  });

  test('P pauses the round and resumes it at the same tick; keys do nothing meanwhile', async () => {
    const { page, context } = await openGame();
    await startVersus(page);
    await page.keyboard.press('p');
    let s = await state(page);
    assert.equal(s.versus.paused, 1);
    const held = JSON.stringify([s.versus.A, s.versus.B]);
    await page.keyboard.press('d');
    await advance(page, 5000);
    s = await state(page);
    assert.equal(JSON.stringify([s.versus.A, s.versus.B]), held, 'nothing moves while paused');
    await page.keyboard.press('Pause');
    assert.equal((await state(page)).versus.paused, 0);
    await context.close();
  });

  test('a pad plays as the keys: the first pad is player 1, the second player 2, Start pauses', async () => {
    const context = await browser.newContext();
    // Two pads in the standard mapping whose buttons the test presses.
    await context.addInitScript(() => {
      const pad = (index) => ({ index, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) });
      window.testPads = [pad(0), pad(1)];
      navigator.getGamepads = () => window.testPads;
    });
    const page = await context.newPage();
    await page.goto(`${server.url}?clock=manual`);
    await page.waitForSelector('body[data-ready="1"]');
    await page.evaluate(() => { for (const p of window.testPads) window.dispatchEvent(Object.assign(new Event('gamepadconnected'), { gamepad: p })); });
    await startVersus(page);
    const press = async (pad, button) => {
      await page.evaluate(([p, b]) => { window.testPads[p].buttons[b].pressed = true; }, [pad, button]);
      await page.waitForTimeout(50);  // a few animation frames see it held
      await page.evaluate(([p, b]) => { window.testPads[p].buttons[b].pressed = false; }, [pad, button]);
      await page.waitForTimeout(50);
    };
    const before = await state(page);
    await press(0, 15);  // right
    await press(1, 14);  // left
    let s = await state(page);
    assert.equal(s.versus.A.slotCursor, before.versus.A.slotCursor + 1);
    assert.equal(s.versus.B.slotCursor, before.versus.B.slotCursor - 1);
    await press(0, 9);
    assert.equal((await state(page)).versus.paused, 1);
    await context.close();
  });

  test('the computer opponent chosen from the menu plays side B without its keys', async () => {
    const { page, context } = await openGame();
    await advance(page, 600);
    await page.click('[data-name="two1"]');
    await menu(page, 1, 'cpuB', 'cpuB2');
    await page.keyboard.press('Control+F1');
    assert.equal((await state(page)).versus.B.cpu, 2);
    let before = JSON.stringify((await state(page)).versus.B.board);
    await advance(page, 8000);
    assert.notEqual(JSON.stringify((await state(page)).versus.B.board), before, 'side B placed pieces');
    // A frame stays short while the opponent thinks: the engine's work for
    // one frame of play, measured in the page (reported, not a pass mark).
    const slowest = await page.evaluate(() => {
      let worst = 0;
      for (let i = 0; i < 300; ++i) {
        const t0 = performance.now();
        rindelPage.advanceBy(16);
        worst = Math.max(worst, performance.now() - t0);
      }
      return worst;
    });
    console.log(`# slowest frame with the computer opponent: ${slowest.toFixed(2)} ms`);
    await context.close();
  });
});

describe('the opponent menu', () => {
  test('marks the level of the side on its own screen: the versus choice is not the training one', async () => {
    const { page, context } = await openGame();
    await advance(page, 600);
    await page.click('[data-name="two1"]');
    await menu(page, 1, 'cpuA', 'cpuA3');
    await menu(page, 0, 'title1');
    await page.click('[data-name="one1"]');
    const marked = async () => {
      await menu(page, 1, 'cpuA');
      const marks = await page.locator('.menu-item[data-name^="cpuA"] .mark').allTextContents();
      await page.mouse.click(1, 1);  // closes the menu
      return marks.indexOf('✓');
    };
    assert.equal(await marked(), 0, 'training starts with a person on side A');
    await menu(page, 1, 'cpuA', 'cpuA1');
    assert.equal((await state(page)).training.A.cpu, 1);
    assert.equal(await marked(), 1);
    await context.close();
  });
});

describe('recordings', () => {
  test('a downloaded recording replays in rindel-sim to the same final state, and plays back in the page', async () => {
    const { page, context } = await openGame();
    await startVersus(page);
    for (const key of ['d', 's', 'a', 's', '6', '5', '5']) {
      await page.keyboard.press(key);
      await advance(page, 700);
    }
    await advance(page, 1500);
    const download = page.waitForEvent('download');
    await menu(page, 0, 'replaySave');
    const file = join(scratch, 'session.txt');
    await (await download).saveAs(file);
    const script = readFileSync(file, 'utf8');
    assert.match(script, /^# Rindel session /);
    const final = /^# final (.*)$/m.exec(script)[1];
    const printed = execFileSync(simulator, [file], { encoding: 'utf8' }).trim().split('\n').pop();
    assert.equal(printed, final);
    // The page plays the same file back to the same board.
    const chooser = page.waitForEvent('filechooser');
    await menu(page, 0, 'replayOpen');
    await (await chooser).setFiles(file);
    await page.waitForFunction(() => rindelPage.watching !== null);
    for (let i = 0; i < 20 && !(await page.evaluate(() => rindelPage.watching?.ended)); ++i) await advance(page, 1000);
    const replayed = await page.evaluate(() => rindelPage.replayFinal);
    const { events, ...recorded } = JSON.parse(final);
    assert.ok(events.length > 0);
    assert.deepEqual(replayed, { ...recorded, events: [] });
    await context.close();
  });

  test('a replay file that is not a recording gets a message and changes nothing', async () => {
    const { page, context } = await openGame();
    await startVersus(page);
    const cases = [
      ['garbage.txt', 'wait\u0000\u0001 x\n'],
      ['fixture.txt', 'startdir /rindel\nput A 1 1 3\n'],
      ['binary.txt', Buffer.from([0xff, 0xfe, 0x00, 0x80])],
      // Result dialogs that close by themselves after a time are rindel-sim's alone.
      ['timed.txt', 'startdir /rindel\ndialogs 3000\nwait 600\nmode versus\n'],
      ['unheld.txt', 'startdir /rindel\nwait 600\nmode versus\n'],
    ];
    for (const [name, body] of cases) {
      const path = join(scratch, name);
      writeFileSync(path, body);
      const before = await state(page);
      const chooser = page.waitForEvent('filechooser');
      await menu(page, 0, 'replayOpen');
      await (await chooser).setFiles(path);
      await page.waitForSelector('.message-layer');
      assert.match(await page.locator('.message p').textContent(), new RegExp(name));
      await page.click('.message button');
      assert.equal(await page.evaluate(() => rindelPage.watching), null);
      assert.deepEqual((await state(page)).versus, before.versus, name);
    }
    await context.close();
  });
});

describe('the custom stage editor', () => {
  test('a value out of range gets the game\'s message on OK and the editor stays open; a good one closes it', async () => {
    const { page, context } = await openGame();
    await startVersus(page);
    await menu(page, 1, 'st15sl');
    await page.fill('[data-name="pa11"]', '0');
    await page.press('[data-name="pa11"]', 'Tab');
    await page.click('[data-screen="St15Form"] [data-name="return1"]');
    await page.waitForSelector('.message-layer');
    assert.match(await page.locator('.message p').textContent(), /範囲ﾁｪｯｸｴﾗｰ/);
    await page.click('.message button');
    assert.deepEqual((await state(page)).modal, ['St15Form']);
    await page.fill('[data-name="pa11"]', '3');
    await page.press('[data-name="pa11"]', 'Tab');
    await page.click('[data-screen="St15Form"] [data-name="return1"]');
    const s = await state(page);
    assert.deepEqual(s.modal, []);
    assert.equal(s.editor.pa11, '3');
    await context.close();
  });

  test('the editor\'s message is worded in the language shown, what was typed filling its blank', async () => {
    const storage = JSON.stringify({ 'rindel/format': '1', 'window/language': 'en' });
    const { page, context } = await openGame({ storage });
    await startVersus(page);
    await menu(page, 1, 'st15sl');
    await page.fill('[data-name="pa11"]', '%');
    await page.press('[data-name="pa11"]', 'Tab');
    await page.click('[data-screen="St15Form"] [data-name="return1"]');
    await page.waitForSelector('.message-layer');
    assert.equal(await page.locator('.message p').textContent(), "'%' is not an integer.");
    await page.click('.message button');
    await page.fill('[data-name="pa11"]', '0');
    await page.press('[data-name="pa11"]', 'Tab');
    await page.click('[data-screen="St15Form"] [data-name="return1"]');
    await page.waitForSelector('.message-layer');
    assert.equal(await page.locator('.message p').textContent(), 'Out of range.');
    await context.close();
  });
});

describe('saved settings', () => {
  test('a switch, a won stage and a key binding survive a reload; erasing the record forgets the stages', async () => {
    const { page, context } = await openGame();
    await startVersus(page);
    await menu(page, 1, 'bgmsl', 'boff1');
    await page.evaluate(() => { rindelPage.engine.send('unlock 3'); });
    await page.keyboard.press('d');  // any input saves what changed
    await page.reload();
    await page.waitForSelector('body[data-ready="1"]');
    let s = await state(page);
    assert.ok(s.versus.checked.includes('boff1'));
    assert.ok(s.training.enabledStages.includes(3));
    page.on('dialog', (d) => d.accept());
    await advance(page, 600);
    await page.click('[data-name="two1"]');
    await menu(page, 1, 'erase');
    await page.reload();
    await page.waitForSelector('body[data-ready="1"]');
    s = await state(page);
    assert.ok(!s.training.enabledStages.includes(3));
    assert.ok(s.versus.checked.includes('boff1'), 'the other settings stay');
    await context.close();
  });

  test('a key chosen in the key set-up plays at once and after a reload; a key taken elsewhere swaps', async () => {
    const { page, context } = await openGame();
    await startVersus(page);
    await menu(page, 1, 'keys');
    await page.click('[data-key="00"]');
    await page.keyboard.press('j');
    await page.click('[data-key="01"]');
    await page.keyboard.press('F2');  // a menu's key is not taken
    assert.match(await page.locator('.keys .status').textContent(), /F2/);
    await page.click('.keysetup .close');
    const cursor = async () => (await state(page)).versus.A.slotCursor;
    const c0 = await cursor();
    await page.keyboard.press('j');
    assert.equal(await cursor(), c0 - 1, 'J moves player 1 left');
    await page.keyboard.press('a');
    assert.equal(await cursor(), c0 - 1, 'A does nothing now');
    await page.reload();
    await page.waitForSelector('body[data-ready="1"]');
    await startVersus(page);
    const c1 = await cursor();
    await page.keyboard.press('j');
    assert.equal(await cursor(), c1 - 1);
    // Taking player 2's "5" for player 1's left gives player 2 the J.
    await menu(page, 1, 'keys');
    await page.click('[data-key="00"]');
    await page.keyboard.press('5');
    assert.equal(await page.locator('[data-key="12"]').textContent(), 'J');
    await context.close();
  });

  test('a damaged store starts with the defaults and says so', async () => {
    const cases = ['{not json', '[]', '{"rindel/format":"1","progress/unlockedStages":"99"}',
      '{"rindel/format":"1","keys/player1left":"D"}', '{"rindel/format":"1","customStage/pa11":"1; end"}'];
    for (const storage of cases) {
      const { page, context } = await openGame({ storage });
      await page.waitForSelector('.message-layer');
      const s = await state(page);
      assert.deepEqual(s.training.enabledStages.filter((n) => n > 1 && n < 15), [], storage);
      assert.ok(!s.versus.checked.includes('boff1'));
      await context.close();
    }
  });
});

// Every caption of a screen that changes with the language fits: a label of fixed size holds its text, a
// label sized by its text stays inside its screen and clear of the others.
async function captionsCutOff(page) {
  return page.evaluate(() => {
    const bad = [];
    for (const client of document.querySelectorAll('.client')) {
      const screen = client.parentElement.dataset.screen;
      const els = [...client.querySelectorAll(':scope > .el')];
      const box = (e) => ({ l: e.offsetLeft, t: e.offsetTop, r: e.offsetLeft + e.offsetWidth, b: e.offsetTop + e.offsetHeight });
      for (const e of els) {
        const caption = e.querySelector('.caption');
        if (!caption || !caption.textContent.trim() || !e.dataset.phrase) continue;
        if (e.classList.contains('auto')) {
          const a = box(e);
          if (a.r > client.clientWidth) bad.push(`${screen}/${e.dataset.name} runs past its screen`);
          for (const o of els) {
            if (o === e || o.dataset.name === 'Panel1') continue;
            const b = box(o);
            if (a.l < b.r && b.l < a.r && a.t + 3 < b.b && b.t < a.b - 3) bad.push(`${screen}/${e.dataset.name} runs into ${o.dataset.name}`);
          }
        } else if (caption.scrollWidth > e.clientWidth + 1 || caption.getBoundingClientRect().width > e.getBoundingClientRect().width + 1) {
          bad.push(`${screen}/${e.dataset.name} "${caption.textContent}" is cut off`);
        }
      }
    }
    return bad;
  });
}

describe('every screen', () => {
  for (const language of ['ja', 'en']) {
    test(`opens with every caption whole (${language})`, async () => {
      const storage = JSON.stringify({ 'rindel/format': '1', 'window/language': language, 'progress/character': '2' });
      const { page, context } = await openGame({ storage });
      const shots = process.env.RINDEL_SHOT_DIR;
      const shoot = async (name) => shots && page.screenshot({ path: join(shots, `${name}_${language}.png`) });
      const problems = [];
      const check = async (name) => {
        problems.push(...(await captionsCutOff(page)));
        await shoot(name);
      };
      await advance(page, 600);
      await check('title');
      for (const [mode, button, modals] of [['training', 'one1', ['SwForm', 'SlForm']], ['versus', 'two1', ['Mw1Form', 'Mw2Form']]]) {
        await page.click(`[data-name="${button}"]`);
        await page.keyboard.press('Control+F1');
        await advance(page, 2000);
        await check(mode);
        for (const [menuIndex, open] of [[2, 'sousashow'], [2, 'playshow'], [2, 'vhelpshow'], [2, 'tekushow'], [2, 'chshow'], [2, 'aboutshow'], [1, 'st15sl']]) {
          await menu(page, menuIndex, open);
          await advance(page, 20);
          await check(`${mode}_${open}`);
          await page.keyboard.press('Escape');
          assert.equal((await state(page)).modal.length, 0, open);
        }
        // The result dialogs: the computer plays the winner's side, the
        // loser's countdown runs out; a score past the norm wins training.
        for (const dialog of modals) {
          const computer = { Mw1Form: 'A', Mw2Form: 'B' }[dialog];
          if (computer) await page.evaluate((c) => rindelPage.engine.send(`cpu ${c} 3`), computer);
          await page.keyboard.press('Control+F1');
          if (dialog === 'SwForm') await page.evaluate(() => rindelPage.engine.send('setscore A 99999'));
          for (let i = 0; i < 240 && (await state(page)).modal.length === 0; ++i) await advance(page, 500);
          assert.deepEqual((await state(page)).modal, [dialog]);
          await check(dialog);
          await page.keyboard.press('Enter');
          if (computer) await page.evaluate((c) => rindelPage.engine.send(`cpu ${c} off`), computer);
        }
        await page.evaluate(() => rindelPage.engine.send('title'));
        await advance(page, 20);
      }
      await page.click('[data-name="two1"]');
      await menu(page, 1, 'keys');
      await check('keys');
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});
