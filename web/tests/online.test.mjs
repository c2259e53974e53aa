// Online play in a real browser: a local rindel-server listening for
// WebSocket clients on 127.0.0.1, the page creating a room and a rindel-sim
// player joining it by its code over ENet (and the other way round). Both
// play keys on the real clock; the server checks both games' hashes against
// its own, and the page's game, replayed from its recording, stands where
// rindel-sim's stood at the same moment.
//   node --test web/tests/online.test.mjs   (RINDEL_WEB_DIR, RINDEL_SIM, RINDEL_SERVER)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const webDir = process.env.RINDEL_WEB_DIR ?? new URL('../../build/web', import.meta.url).pathname;
const simulator = process.env.RINDEL_SIM ?? new URL('../../build/sim/rindel-sim', import.meta.url).pathname;
const matchServer = process.env.RINDEL_SERVER ?? new URL('../../build/server/rindel-server', import.meta.url).pathname;
const chromiumPath = process.env.RINDEL_CHROMIUM ?? '/usr/bin/chromium';
if (!existsSync(chromiumPath)) {
  console.log(`SKIP: no Chromium at ${chromiumPath} (tools/setup.sh installs Debian's chromium)`);
  process.exit(77);
}
const scratch = mkdtempSync(join(tmpdir(), 'rindel-online-'));
// Ports as tests/net/net_process.h picks them, apart from its own.
const port = 20000 + (process.pid % 2000) * 10 + 8;
const wsPort = port + 1;

let server;
let browser;
let rooms;
let roomLog = '';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(what, f, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await f();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

const sims = [];  // every rindel-sim started, ended at the latest with the tests

before(async () => {
  rooms = spawn(matchServer, ['--port', String(port), '--ws-port', String(wsPort), '--bind', '127.0.0.1', '--db', join(scratch, 'server.db')],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  rooms.stdout.on('data', (d) => { roomLog += d; });
  rooms.stderr.on('data', (d) => { roomLog += d; });
  await until('the server', () => roomLog.includes('listening on'));
  server = await serve(webDir);
  browser = await chromium.launch({ executablePath: chromiumPath, args: ['--disable-gpu'] });
});
after(async () => {
  await browser?.close();
  await server?.close();
  rooms?.kill('SIGTERM');
  // A test that failed half way leaves its players waiting for the other side.
  for (const child of sims) if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  rmSync(scratch, { recursive: true, force: true });
});

// The page on the real clock, on the versus screen between rounds.
async function openVersus() {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(server.url);
  await page.waitForSelector('body[data-ready="1"]');
  await page.waitForFunction(() => !document.querySelector('[data-name="two1"]').disabled);
  await page.click('[data-name="two1"]');
  return { page, context, errors };
}

async function openOnline(page, { address = `127.0.0.1:${wsPort}`, name = 'webplayer' } = {}) {
  await page.locator('.menu-top').nth(1).click();
  await page.locator('.menu-item[data-name="online"]').click();
  await page.fill('.online input[name="server"]', address);
  await page.fill('.online input[name="name"]', name);
}

const netStatus = (page) => page.evaluate(() => rindelPage.engine.netStatus());

// The moments the page's timer would wake at over the next `ms` of the
// game's clock, run through at once (the page's own timer finds the game
// ahead of it afterwards and waits).
const wakes = (page, ms) => page.evaluate((ms) => {
  const engine = rindelPage.engine;
  const end = engine.now() + ms;
  let n = 0;
  for (let due = engine.nextDue(); due <= end && n < 1000; due = engine.nextDue(), ++n) engine.advanceTo(due + 1, { exactly: true });
  return n;
}, ms);
// Once its session has ended the page is let go of it (no line wanted, how
// it ended still told) and wakes only for the tasks that may change
// something, as a page that never played online does on the same screen
// (give or take the one tick the moment falls on): not for every task.
async function assertOfflineAgain(page, fresh, ended) {
  const [after, before] = [await wakes(page, 3000), await wakes(fresh, 3000)];
  assert.ok(after <= before + 1, `${after} wakes in 3 s after the session, ${before} without one`);
  assert.match((await netStatus(page)).state, ended);
  assert.deepEqual(await page.evaluate(() => rindelPage.engine.netWanted()), { attempt: 0, address: '' });
}
const statusText = (page) => page.locator('.online .status').textContent();

// rindel-sim's side: a script, its prints as JSON.
function runSim(name, script) {
  const file = join(scratch, `${name}.txt`);
  writeFileSync(file, script);
  const child = spawn(simulator, [file], { stdio: ['ignore', 'pipe', 'pipe'] });
  sims.push(child);
  const result = { out: '', err: '', code: null };
  child.stdout.on('data', (d) => { result.out += d; });
  child.stderr.on('data', (d) => { result.err += d; });
  result.done = new Promise((resolve) => child.on('exit', (code) => { result.code = code; resolve(result); }));
  // Only whole lines: a print longer than a pipe's chunk comes in pieces.
  result.prints = () => result.out.slice(0, result.out.lastIndexOf('\n') + 1).split('\n').filter(Boolean).map((l) => JSON.parse(l));
  return result;
}

// A recording cut at the moment `t` of its clock, played in rindel-sim: the
// state it prints there.
function replayUntil(recording, t, name) {
  let at = 0;
  const lines = [];
  for (const line of recording.split('\n')) {
    if (line.startsWith('# final') || line === 'print' || !line) continue;
    const wait = /^wait ([0-9]+)$/.exec(line);
    if (wait) {
      const step = Math.min(Number(wait[1]), t - at);
      if (step > 0) lines.push(`wait ${step}`);
      at += step;
      if (at >= t) break;
      continue;
    }
    lines.push(line);
  }
  if (at < t) lines.push(`wait ${t - at}`);
  const file = join(scratch, `${name}-replay.txt`);
  writeFileSync(file, `${lines.join('\n')}\nprint\n`);
  return JSON.parse(execFileSync(simulator, [file], { encoding: 'utf8' }).trim().split('\n').pop());
}

// Keys on the page at real moments, the host's stage first.
async function playKeys(page, keys, everyMs) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await sleep(everyMs);
  }
}

describe('online play', () => {
  test('the page creates a room, rindel-sim joins by its code, and both play the same game', async () => {
    const { page, context, errors } = await openVersus();
    await openOnline(page);
    await page.click('.online button[data-action="create"]');
    const code = await until('the room code', async () => (await netStatus(page)).room);
    assert.match(code, /^[A-Z0-9]{6}$/);
    assert.match(await statusText(page), new RegExp(code));
    const sim = runSim('guest', `wait 500\nmode versus\nserver 127.0.0.1:${port}\nnet name simplayer\nnet pace on\n` +
      `room join ${code}\nwait 2500\nkey 4\nwait 700\nkey 6\nwait 700\nkey 5\nwait 900\nkey 6\nwait 1200\nkey 5\nwait 3000\nprint\nwait 4000\n`);
    await until('the game', async () => (await netStatus(page)).state === 'connected');
    assert.equal(await page.locator('.online').count(), 0, 'the window closes once the game starts');
    await page.keyboard.press('Control+F1');
    await playKeys(page, ['a', 'd', 's', 'd', 'a', 's', 'd', 's'], 600);
    await until('rindel-sim\'s print', () => sim.prints().length > 0 || sim.code !== null, 30000);
    const guest = sim.prints()[0];
    assert.ok(guest, sim.err);
    assert.equal(guest.net.state, 'connected', sim.err);
    assert.equal(guest.net.badPackets, 0);
    const host = await netStatus(page);
    assert.equal(host.state, 'connected');
    assert.equal(host.badPackets, 0);
    assert.ok(guest.versus.A.score !== undefined);
    // The page's game at rindel-sim's moment, replayed from its recording:
    // both boards as rindel-sim had them.
    await until('the page past that moment', () => page.evaluate((t) => rindelPage.engine.now() > t + 300, guest.t));
    const replayed = replayUntil(await page.evaluate(() => rindelPage.engine.recording()), guest.t, 'host');
    assert.deepEqual(replayed.versus, guest.versus);
    await sim.done;
    assert.doesNotMatch(roomLog, /parted|void/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('rindel-sim creates a room and the page joins by its code; a full room, a wrong code and no server get clear messages', async () => {
    const sim = runSim('owner', `wait 500\nmode versus\nserver 127.0.0.1:${port}\nnet name simowner\nnet pace on\nroom create\nprint\n` +
      `stage 2\nwait 2000\nkey a\nwait 800\nkey d\nwait 600\nkey s\nwait 1500\nkey d\nwait 3000\nprint\nwait 5000\n`);
    const code = await until('the room code', () => sim.prints()[0]?.net?.room ?? (sim.code !== null ? 'gone' : null));
    assert.match(code, /^[A-Z0-9]{6}$/, sim.err);
    const { page, context, errors } = await openVersus();
    await openOnline(page, { name: 'ウェブ' });
    await page.fill('.online input[name="code"]', code.toLowerCase());
    await page.click('.online button[data-action="join"]');
    await until('the game', async () => (await netStatus(page)).state === 'connected');
    assert.equal((await netStatus(page)).role, 'guest');
    await playKeys(page, ['4', 'a', '6', 's', 'd', '5'], 700);

    // Meanwhile another page finds the room full, a wrong code, and no server.
    const other = await openVersus();
    const wrong = code === 'WXY479' ? 'WXY473' : 'WXY479';
    const refusals = [
      { what: 'a full room', code, says: `サーバーに断られました: the room ${code} is full` },
      { what: 'a wrong code', code: wrong, says: `サーバーに断られました: no room with the code ${wrong}` },
      { what: 'a malformed address', address: 'nowhere', code, says: 'アドレスは ホスト:ポート の形で入れてください。' },
      { what: 'no code', code: '', says: '部屋の番号を入れてください。' },
    ];
    await openOnline(other.page);
    for (const r of refusals) {
      await other.page.fill('.online input[name="server"]', r.address ?? `127.0.0.1:${wsPort}`);
      await other.page.fill('.online input[name="code"]', r.code);
      await other.page.click('.online button[data-action="join"]');
      await until(r.what, async () => (await statusText(other.page)) === r.says, 10000).catch(async () => {
        assert.equal(await statusText(other.page), r.says, r.what);
      });
      assert.equal((await other.page.evaluate(() => rindelPage.engine.state())).front, 'versus', r.what);
    }
    await other.context.close();

    await until('rindel-sim\'s print', () => sim.prints().length > 1 || sim.code !== null, 30000);
    const owner = sim.prints()[1];
    assert.ok(owner, sim.err);
    assert.equal(owner.net.state, 'connected', sim.err);
    assert.equal(owner.versus.stageNumber, 2);
    await until('the page past that moment', () => page.evaluate((t) => rindelPage.engine.now() > t + 300, owner.t));
    const replayed = replayUntil(await page.evaluate(() => rindelPage.engine.recording()), owner.t, 'guest');
    assert.deepEqual(replayed.versus, owner.versus);
    // The owner's program ends: the page's game ends with the player told so.
    await sim.done;
    await until('the end of the game', async () => (await netStatus(page)).state !== 'connected', 45000);
    await until('the message', () => page.locator('.message p').count());
    assert.equal((await page.evaluate(() => rindelPage.engine.state())).front, 'title');
    const title = await browser.newPage();
    await title.goto(server.url);
    await title.waitForFunction(() => !document.querySelector('[data-name="two1"]')?.disabled);
    // The owner's program leaving ends the game as a line lost would.
    await assertOfflineAgain(page, title, /^(lost|ended)$/);
    await title.close();
    assert.doesNotMatch(roomLog, /parted|void/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the page watches a room of two rindel-sim players by its code and shows their game', async () => {
    const owner = runSim('watched-owner', `wait 500\nmode versus\nserver 127.0.0.1:${port}\nnet name owner\nnet pace on\nroom create\nprint\n` +
      `stage 3\nwait 2000\nkey a\nwait 1000\nkey d\nwait 9000\nprint\nwait 3000\n`);
    const code = await until('the room code', () => owner.prints()[0]?.net?.room ?? (owner.code !== null ? 'gone' : null));
    assert.match(code, /^[A-Z0-9]{6}$/, owner.err);
    const guest = runSim('watched-guest', `wait 500\nmode versus\nserver 127.0.0.1:${port}\nnet name guest\nnet pace on\n` +
      `room join ${code}\nwait 2500\nkey 4\nwait 9500\nprint\nwait 3000\n`);
    const { page, context, errors } = await openVersus();
    await openOnline(page, { name: 'watcher' });
    await page.fill('.online input[name="code"]', code);
    await page.click('.online button[data-action="watch"]');
    await until('the match', async () => (await netStatus(page)).state === 'connected');
    assert.equal((await netStatus(page)).role, 'watcher');
    // A spectator's keys go nowhere; the players' game goes on on the page.
    await page.keyboard.press('a');
    await until('the stage the owner chose', async () => (await page.evaluate(() => rindelPage.engine.state())).versus.stageNumber === 3, 15000);
    await owner.done;
    await guest.done;
    const played = owner.prints()[1];
    assert.equal(played.net.spectators, 1, owner.err);
    // The page, a few seconds behind, reaches the owner's moment with the same boards.
    await until('the page at the owner\'s moment', () => page.evaluate((t) => rindelPage.engine.now() > t + 300, played.t), 20000);
    const replayed = replayUntil(await page.evaluate(() => rindelPage.engine.recording()), played.t, 'watcher');
    assert.deepEqual(replayed.versus, played.versus);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a round that ends opens the result dialog on both, and it closes once both pressed OK', async () => {
    const { page, context, errors } = await openVersus();
    await openOnline(page);
    await page.click('.online button[data-action="create"]');
    const code = await until('the room code', async () => (await netStatus(page)).room);
    // rindel-sim presses OK 1.5 s after its dialog opens; nobody plays a key,
    // so side A's first countdown runs out and B wins the round.
    const sim = runSim('dialog-guest', `dialogs 1500\nwait 500\nmode versus\nserver 127.0.0.1:${port}\nnet name simplayer\nnet pace on\n` +
      `room join ${code}\nwait 26000\nprint\nwait 3000\n`);
    await until('the game', async () => (await netStatus(page)).state === 'connected');
    await page.keyboard.press('Control+F1');
    const dialog = await until('the result dialog', async () => (await page.evaluate(() => rindelPage.engine.state())).modal[0], 25000);
    await sleep(3000);
    assert.equal((await page.evaluate(() => rindelPage.engine.state())).modal[0], dialog, 'open until this player pressed OK too');
    await page.keyboard.press('Enter');
    await until('the dialog closed', async () => (await page.evaluate(() => rindelPage.engine.state())).modal.length === 0, 5000);
    await until('rindel-sim\'s print', () => sim.prints().length > 0 || sim.code !== null, 30000);
    const guest = sim.prints()[0];
    assert.ok(guest, sim.err);
    assert.equal(guest.net.state, 'connected', sim.err);
    assert.equal(guest.versus.B.winCount, 1);
    assert.deepEqual(guest.modal, []);
    await until('the page past that moment', () => page.evaluate((t) => rindelPage.engine.now() > t + 300, guest.t));
    assert.equal((await netStatus(page)).state, 'connected');
    const replayed = replayUntil(await page.evaluate(() => rindelPage.engine.recording()), guest.t, 'dialog');
    assert.deepEqual(replayed.versus, guest.versus);
    await sim.done;
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a server nobody answers at is told apart from a refusal', async () => {
    const { page, context } = await openVersus();
    await openOnline(page, { address: `127.0.0.1:${wsPort + 2}` });
    await page.click('.online button[data-action="create"]');
    await until('the failure', async () => (await netStatus(page)).state === 'failed', 20000);
    assert.equal(await statusText(page), 'サーバーに接続できません。アドレスを確かめてください。');
    assert.equal((await page.evaluate(() => rindelPage.engine.state())).front, 'versus');
    const fresh = await openVersus();
    await assertOfflineAgain(page, fresh.page, /^failed$/);
    await fresh.context.close();
    await context.close();
  });
});
