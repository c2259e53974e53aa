// The browser front end: shows the engine's state with the desktop's
// layouts and pictures, and turns keys, clicks and pads into the engine's
// command lines. It decides nothing of the game itself.
import translations from 'virtual:translations';
import { createEngine } from './engine.js';
import { createOnline } from './online.js';
import { Color, helpItems, screens } from './layout.js';
import * as store from './store.js';
import { Sound } from './sound.js';
import helpJa from '../../media/Velmo.txt?raw';
import helpEn from '../../media/Velmo.en.txt?raw';

const pictureUrls = import.meta.glob('../../ui/pictures/svg/*.svg', { eager: true, query: '?url', import: 'default' });
const picture = (name) => pictureUrls[`../../ui/pictures/svg/${name}.svg`] ?? null;

// --- words ---

let language = 'ja';
function tr(text, context) {
  if (language !== 'en' || !text) return text;
  return translations[context]?.[text] ?? translations.Rindel?.[text] ?? translations.TPlayScreen?.[text] ??
    Object.values(translations).find((table) => table[text] !== undefined)?.[text] ?? text;
}
// Whether a text is one of the game's words that change with the language.
const phrases = new Set(Object.values(translations).flatMap((table) => Object.keys(table)));
const isPhrase = (text) => !!text && phrases.has(text);

// A caption's "&" marks the accelerator letter, shown underlined.
function setCaption(element, caption) {
  element.textContent = '';
  const parts = caption.split(/(&&|&.)/);
  for (const part of parts) {
    if (part === '&&') element.append('&');
    else if (part.length === 2 && part[0] === '&') {
      const u = document.createElement('u');
      u.textContent = part[1];
      element.append(u);
    } else if (part) element.append(part);
  }
}

// --- the page's state ---

const page = {
  engine: null,
  watching: null,       // the engine of a replay being watched
  watchLines: null,
  state: null,
  settings: store.defaults(),
  editorDefaults: null,
  startTime: 0,
  built: new Map(),     // screen name -> {root, elements: Map(name -> node)}
  messages: [],
  menuOpen: null,
  keySetup: null,       // {player, action} while waiting for a key
  dropped: 0,
  lastFrame: 0,
  // `?clock=manual`: the page's animation frames do not move the game's
  // clock; the tests move it with advanceBy.
  manualClock: new URLSearchParams(location.search).get('clock') === 'manual',
  manualElapsed: 0,
};
page.advanceBy = (ms) => {
  page.manualElapsed += ms;
  if (!page.watching) page.engine.send(`wait ${ms}`);
  frame(performance.now(), page.watching === null);
  schedule();
};
page.pictureUrl = (name) => picture(name);
globalThis.rindelPage = page;  // for the browser tests and the figures

// Online play (online.js). A network game's clock jumps to the start both
// computers agreed on, and it follows the session from there: the page's
// clock is set to the engine's whenever a game starts or ends.
page.online = { server: '', name: '' };
const online = createOnline({
  getEngine: () => page.engine,
  language: () => language,
  translate: (text, context) => tr(text, context),
  zoom: () => page.built.get(shownFront)?.frame.style.zoom ?? '1',
  afterPoll(before, after) {
    if (before.state !== after.state && !page.manualClock) page.startTime = performance.now() - page.engine.now();
    frame(performance.now(), true);
    schedule();
  },
});
page.onlineWindow = online;

const root = document.getElementById('rindel');
const sound = new Sound();
page.sound = sound;

// --- drawing ---

function makeElement(entry, context) {
  let node;
  if (entry.kind === 'pic' && isStill(entry.name)) {
    // An empty box where its row's canvas shows the still (buildScreen).
    node = document.createElement('div');
    node.dataset.picture = '';
  } else if (entry.kind === 'pic') {
    node = document.createElement('img');
    node.draggable = false;
    node.alt = '';
    if (entry.picture) node.src = picture(entry.picture);
    else node.style.visibility = 'hidden';
    if (entry.strip) {
      node = document.createElement('div');
      node.className = 'strip';
      for (let c = 1; c <= 6; ++c) {
        const tile = document.createElement('img');
        tile.src = picture(`un${c}`);
        tile.className = 'tile';
        node.append(tile);
      }
    }
  } else if (entry.kind === 'button') {
    node = document.createElement('button');
    node.type = 'button';
    node.title = tr(entry.hint ?? '', context);
    if (entry.icon) {
      const icon = document.createElement('img');
      icon.src = picture(entry.icon);
      icon.className = 'icon';
      node.append(icon);
    }
    const text = document.createElement('span');
    text.className = 'caption';
    setCaption(text, tr(entry.text, context));
    node.append(text);
    node.style.fontSize = `${entry.size ?? 12}px`;
    node.addEventListener('click', () => buttonClick(entry));
  } else if (entry.kind === 'input') {
    node = document.createElement('input');
    node.maxLength = entry.max;
    node.inputMode = 'numeric';
    node.addEventListener('change', () => send(`edit ${entry.name} ${node.value.replace(/[\r\n]/g, '')}`.trimEnd()));
    node.addEventListener('keydown', (e) => e.stopPropagation());
  } else if (entry.kind === 'memo') {
    node = document.createElement('div');
    node.className = 'memo';
  } else {
    node = document.createElement('div');
    node.className = 'label';
    const text = document.createElement('span');
    text.className = 'caption';
    node.append(text);
    setCaption(text, tr(entry.text, context));
    if (entry.pre) node.classList.add('pre');
    if (entry.panel) node.classList.add('panel');
    node.style.background = entry.bg ?? 'transparent';
    node.style.color = entry.fg ?? 'inherit';
    node.style.fontSize = `${entry.size}px`;
    node.style.lineHeight = `${entry.h}px`;
    node.style.fontWeight = entry.bold ? 'bold' : 'normal';
    node.style.justifyContent = entry.align === 'center' ? 'center' : entry.align === 'right' ? 'flex-end' : 'flex-start';
  }
  node.classList.add('el');
  node.dataset.name = entry.name;
  if (entry.phrase || isPhrase(entry.text)) node.dataset.phrase = '1';
  if (entry.squeeze) node.dataset.squeeze = '1';
  if (entry.flow) {
    node.classList.add('flow');
    Object.assign(node.style, { marginLeft: `${entry.x}px`, marginTop: `${entry.y}px` });
  } else Object.assign(node.style, { left: `${entry.x}px`, top: `${entry.y}px` });
  if (entry.w !== null && entry.w !== undefined) node.style.width = `${entry.w}px`;
  if (entry.h !== null && entry.h !== undefined) node.style.height = `${entry.h}px`;
  if (entry.w === null) node.classList.add('auto');
  return node;
}

function buildScreen(name) {
  const layout = screens[name];
  const frame = document.createElement('section');
  frame.className = 'window';
  frame.dataset.screen = name;
  const titleBar = document.createElement('header');
  titleBar.className = 'titlebar';
  const caption = document.createElement('span');
  caption.textContent = tr(layout.caption, layout.context);
  titleBar.append(caption);
  if (name !== 'title') {
    const close = document.createElement('button');
    close.className = 'closebox';
    close.type = 'button';
    close.textContent = '×';
    close.addEventListener('click', () => send(screens[name].menu ? 'close' : 'ok'));
    titleBar.append(close);
  }
  frame.append(titleBar);
  let menuBar = null;
  if (layout.menu) {
    menuBar = document.createElement('nav');
    menuBar.className = 'menubar';
    frame.append(menuBar);
  }
  const client = document.createElement('div');
  client.className = layout.elements.some((e) => e.flow) ? 'client flowing' : 'client';
  client.style.width = `${layout.w}px`;
  client.style.height = `${layout.h}px`;
  if (layout.background) client.style.background = layout.background;
  const elements = new Map();
  const stillRows = new Map();
  for (const entry of layout.elements) {
    const node = makeElement(entry, layout.context);
    elements.set(entry.name, node);
    if (isStill(entry.name)) {
      // The row's canvas goes where its first still is in the drawing order.
      const row = stillRows.get(entry.name[1]) ?? stillRow(layout.elements.filter((e) => isStill(e.name) && e.name[1] === entry.name[1]));
      if (!stillRows.has(entry.name[1])) {
        stillRows.set(entry.name[1], row);
        row.canvas.dataset.stills = entry.name[1];
        client.append(row.canvas);
      }
      node.stillRow = row;
      node.stillRect = { x: entry.x - row.x, y: entry.y - row.y, w: entry.w, h: entry.h };
      row.stills.push(node);
      drawStill(node, entry.picture);
    }
    client.append(node);
    if (isCountdown(entry.name)) keepCountdownCopies(node, entry);
  }
  frame.append(client);
  if (name === 'title') client.addEventListener('contextmenu', (e) => { e.preventDefault(); openMenu(helpMenu(), e.clientX, e.clientY); });
  if (layout.menu) keepPictures();
  const built = { frame, client, elements, stillRows, menuBar, cache: new Map() };
  page.built.set(name, built);
  return built;
}

function screen(name) {
  return page.built.get(name) ?? buildScreen(name);
}

// Every picture, loaded once the first play screen is built and kept: the
// first blink of each piece's faces then draws from a picture already in
// memory, as every later one does. (The title needs only its own.)
let keptPictures = null;
function keepPictures() {
  if (keptPictures) return;
  keptPictures = new Map(Object.values(pictureUrls).map((url) => {
    const image = new Image();
    image.src = url;
    image.decode().catch(() => {});
    return [url, image];
  }));
}

// The slot frames' stills change twice a second for as long as a round
// lasts. A side's six stills are drawn on one canvas as large as their row
// is on screen (in the screen's pixels, at its zoom), each still's bitmap
// drawn once from the same picture at its size: a blink copies pixels,
// where changing an image's picture had the browser load it and draw the
// picture anew every time, and one canvas for the row hands the compositor
// one new bitmap where six canvases handed it six.
const isStill = (name) => /^s[ab][1-6]$/.test(name);
const stillBitmaps = new Map();  // "picture WxH" -> a canvas holding it
const stillsWaiting = new Set();  // stills whose picture is still loading
page.stillsWaiting = stillsWaiting;

// The canvas of a row of stills, over the boxes of `entries` (side by side,
// nothing else drawn between them).
function stillRow(entries) {
  const x = Math.min(...entries.map((e) => e.x));
  const y = Math.min(...entries.map((e) => e.y));
  const w = Math.max(...entries.map((e) => e.x + e.w)) - x;
  const h = Math.max(...entries.map((e) => e.y + e.h)) - y;
  const canvas = document.createElement('canvas');
  canvas.className = 'el';
  canvas.width = w;
  canvas.height = h;
  Object.assign(canvas.style, { left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${h}px` });
  return { canvas, x, y, stills: [] };
}

function stillBitmap(name, width, height) {
  const key = `${name} ${width}x${height}`;
  const made = stillBitmaps.get(key);
  if (made) return made;
  const url = picture(name);
  const image = keptPictures?.get(url);
  if (!image || !image.complete || !image.naturalWidth) return null;
  const bitmap = document.createElement('canvas');
  bitmap.width = width;
  bitmap.height = height;
  bitmap.getContext('2d').drawImage(image, 0, 0, width, height);
  stillBitmaps.set(key, bitmap);
  return bitmap;
}

// Shows `name` (null: nothing) on a still: its part of the row's canvas.
function drawStill(node, name) {
  node.dataset.picture = name ?? '';
  const { x, y, w, h } = node.stillRect;
  const context = node.stillRow.canvas.getContext('2d');
  context.clearRect(x, y, w, h);
  if (!name) return;
  keepPictures();
  const bitmap = stillBitmap(name, w, h);
  if (!bitmap) {
    // Drawn once its picture has come.
    if (stillsWaiting.has(node)) return;
    stillsWaiting.add(node);
    const image = keptPictures.get(picture(name));
    const again = () => {
      stillsWaiting.delete(node);
      if (image.naturalWidth) drawStill(node, node.dataset.picture || null);
    };
    image.decode().then(again, again);
    return;
  }
  context.drawImage(bitmap, x, y);
}

// A row's canvas holds as many pixels as the screen gives it, and each
// still its box snapped to whole device pixels, as the browser draws an
// image's.
function sizeStills(built) {
  const ratio = window.devicePixelRatio || 1;
  const snap = (r) => ({ left: Math.round(r.left * ratio), top: Math.round(r.top * ratio), right: Math.round(r.right * ratio), bottom: Math.round(r.bottom * ratio) });
  for (const row of built.stillRows.values()) {
    const r = snap(row.canvas.getBoundingClientRect());
    if (r.right - r.left < 1 || r.bottom - r.top < 1) continue;
    const rects = row.stills.map((node) => {
      const b = snap(node.getBoundingClientRect());
      return { x: b.left - r.left, y: b.top - r.top, w: b.right - b.left, h: b.bottom - b.top };
    });
    const same = (a, b) => a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h;
    if (row.canvas.width === r.right - r.left && row.canvas.height === r.bottom - r.top && rects.every((rect, i) => same(rect, row.stills[i].stillRect))) continue;
    row.canvas.width = r.right - r.left;
    row.canvas.height = r.bottom - r.top;
    row.stills.forEach((node, i) => {
      node.stillRect = rects[i];
      drawStill(node, node.dataset.picture || null);
    });
  }
}

// A countdown's digits change every second for as long as a round lasts.
// Each of its values is a copy of the label of its own, laid out once and
// kept beside it: a tick shows one copy and hides the one before, so the
// browser draws the new digits without laying the text out anew (and so
// without looking again for what is under the pointer). A copy is the
// label itself with another text, so it looks exactly as the label would.
const isCountdown = (name) => /^(itime|ptime)[AB]$/.test(name);
const kCountdownCopies = 32;  // a value past them is written into the copy on show
function keepCountdownCopies(node, entry) {
  node.copies = new Map([[node.querySelector('.caption').textContent, node]]);
  node.shownCopy = node;
  node.lastCopy = node;
  // The values a countdown passes through from the full count it starts at.
  const full = Number(entry.text);
  for (let v = 0; Number.isInteger(full) && v < Math.min(full, kCountdownCopies); ++v) countdownCopy(node, String(v));
}
function countdownCopy(node, text) {
  let copy = node.copies.get(text);
  if (copy) return copy;
  if (node.copies.size >= kCountdownCopies) {
    copy = node.shownCopy;
    for (const [value, c] of node.copies) if (c === copy) node.copies.delete(value);
    copy.querySelector('.caption').textContent = text;
  } else {
    copy = node.cloneNode(true);
    delete copy.dataset.name;
    copy.dataset.copyOf = node.dataset.name;
    copy.querySelector('.caption').textContent = text;
    copy.style.visibility = 'hidden';
    node.lastCopy.after(copy);  // in the label's own place in the drawing order
    node.lastCopy = copy;
  }
  node.copies.set(text, copy);
  return copy;
}
function showCountdown(node, text) {
  const copy = countdownCopy(node, text);
  if (copy === node.shownCopy) return;
  node.shownCopy.style.visibility = 'hidden';
  copy.style.visibility = '';
  node.shownCopy = copy;
}

// A label sized by its text keeps to its room (up to the next element, or
// the screen's right edge): a caption too long for it is drawn narrower, as
// the desktop narrows its letters. Measured once the screen is on the page.
function fitCaptions(name) {
  const built = screen(name);
  if (built.fitted) return;
  const layout = screens[name];
  const scale = built.client.getBoundingClientRect().width / layout.w;
  if (!scale) return;
  built.fitted = true;
  for (const entry of layout.elements) {
    if (entry.w !== null) continue;
    const node = built.elements.get(entry.name);
    const caption = node?.querySelector('.caption');
    if (!caption) continue;
    const width = caption.getBoundingClientRect().width / scale;
    const room = entry.room ?? layout.w - entry.x;
    if (width > room) {
      caption.style.display = 'inline-block';
      caption.style.transformOrigin = 'left center';
      caption.style.transform = `scaleX(${(room - 1) / width})`;
      node.style.width = `${room}px`;
    }
  }
}

// Writes an element's property only when it changes.
// (Every frame of a round passes here some hundred times: nothing is made
// anew on the way, so the page leaves next to nothing for the collector.)
function put(built, name, key, value, apply) {
  let written = built.cache.get(name);
  if (!written) built.cache.set(name, (written = {}));
  if (written[key] === value) return;
  written[key] = value;
  const node = built.elements.get(name);
  if (node) apply(node, value);
}
const showPicture = (node, v) => {
  if (node.stillRow) drawStill(node, v || null);
  else if (v) {
    node.src = picture(v);
    node.style.visibility = 'visible';
  } else node.style.visibility = 'hidden';
};
const setPicture = (built, name, pictureName) => put(built, name, 'src', pictureName ?? '', showPicture);
const showText = (node, v) => {
  if (node.copies) return showCountdown(node, v);
  const caption = node.querySelector('.caption');
  // A caption of one text (the training's clock) keeps its text node.
  const only = caption.firstChild;
  if (v && only && only === caption.lastChild && only.nodeType === Node.TEXT_NODE) only.data = v;
  else caption.textContent = v;
  // The big clock's two digits are drawn narrower when they would not fit.
  if (node.dataset.squeeze) {
    caption.style.transform = '';
    const over = caption.scrollWidth / node.clientWidth;
    caption.style.transform = over > 1 ? `scaleX(${1 / over})` : '';
  }
};
const setText = (built, name, text) => put(built, name, 'text', text, showText);
const showBackground = (node, v) => { node.style.background = v; };
const setBackground = (built, name, color) => put(built, name, 'bg', color, showBackground);
const showLeft = (node, v) => { node.style.left = `${v}px`; };
const setLeft = (built, name, left) => put(built, name, 'left', left, showLeft);

// The still a board cell shows for its code (the `a` variants); the top row
// shows nothing for an empty cell, so the OUT ZONE label shows through.
function cellPicture(code, column, row) {
  if (code === 0) return row === 10 ? null : `un${column}`;
  if (code >= 1 && code <= 9) return `uitem${code}a`;
  return undefined;  // kept as it was
}

function drawSide(built, side, letter, dx) {
  const s = letter.toLowerCase();
  // The cells only when the board changed: most frames of a round do not.
  const boards = built.boards ?? (built.boards = {});
  const rows = side.board.join();
  if (boards[letter] !== rows) {
    boards[letter] = rows;
    for (let r = 1; r <= 10; ++r) {
      const row = side.board[10 - r] ?? '';
      for (let c = 1; c <= 6; ++c) {
        const code = row.charCodeAt(c - 1) - 48;
        const p = cellPicture(code, c, r);
        if (p !== undefined) setPicture(built, `${s}${c}${r === 10 ? 'x' : r}`, p);
      }
    }
  }
  for (let i = 1; i <= 6; ++i) setPicture(built, `s${s}${i}`, side.slotFrame[i - 1]);
  setLeft(built, `yaji${letter}`, 16 + dx + 32 * (side.slotCursor - 1));
  setLeft(built, `aya${letter}`, 16 + dx + 32 * (side.columnCursor - 1));
  setPicture(built, `aya${letter}`, side.cursorPicture === 'toumei' ? null : side.cursorPicture);
  setBackground(built, `what${letter}`, side.whatColor === 'red' ? Color.red : Color.green);
  setBackground(built, `where${letter}`, side.whereColor === 'red' ? Color.red : Color.green);
  setText(built, `itime${letter}`, side.itime);
  setText(built, `ptime${letter}`, side.ptime);
  setText(built, `score${letter}`, side.scoreLabel);
}

function drawPause(built, mode, names) {
  names.forEach((name, i) => {
    const caption = mode.pause[i] ?? '';
    setText(built, name, caption);
    setBackground(built, name, caption ? Color.black : 'transparent');
  });
}

const reasons = { whatTimeUp: 'WHAT ? の時間が切れました', whereTimeUp: 'WHERE ? の時間が切れました', outZone: 'OUT ZONE にパーツを置きました',
  overflow: '鏡が OUT ZONE まであふれました', normReached: 'NORM に達しました' };
const reasonText = (name) => (reasons[name] ? tr(reasons[name], 'Rindel') : '');

const faceVariant = (phase) => ['a', 'b', 'c', 'b'][(phase + 3) % 4];

function drawScreen(name, state) {
  const built = screen(name);
  if (name === 'title') {
    const v = faceVariant(state.animationPhase);
    setPicture(built, 'face1', state.buttonsEnabled ? `uface1${v}` : 'uface1a');
    setPicture(built, 'face2', state.buttonsEnabled ? `uface2${v}` : 'uface2a');
    for (const b of ['one1', 'two1', 'end1']) put(built, b, 'enabled', state.buttonsEnabled, (node, v2) => { node.disabled = !v2; });
  } else if (name === 'versus') {
    const m = state.versus;
    drawSide(built, m.A, 'A', 0);
    drawSide(built, m.B, 'B', 432);
    setText(built, 'stage', m.stage);
    setText(built, 'winA', m.A.winLabel);
    setText(built, 'winB', m.B.winLabel);
    drawPause(built, m, ['pau1a', 'pau1b', 'pau2a', 'pau2b']);
  } else if (name === 'training') {
    const m = state.training;
    drawSide(built, m.A, 'A', 0);
    setText(built, 'stage', m.stage);
    setText(built, 'cantime', m.cantime);
    setText(built, 'nscore', m.nscore);
    setPicture(built, 'subface', m.subface);
    setText(built, 'subname', m.subname);
    const second = m.character === 2;
    setBackground(built, 'subname', second ? Color.purple : Color.navy);
    put(built, 'subname', 'fg', second, (node, v) => { node.style.color = v ? Color.fuchsia : Color.aqua; });
    setText(built, 'winA', m.A.winLabel);
    setText(built, 'winB', String(m.loseCount));
    drawPause(built, m, ['pau1a', 'pau2a']);
  } else if (name === 'Mw1Form' || name === 'Mw2Form') {
    // Said of the player who lost.
    const player2Lost = name === 'Mw1Form';
    const reason = reasonText(state.versus[player2Lost ? 'B' : 'A'].lossReason);
    setText(built, 'roundEnd', reason && tr('%1：%2', 'Rindel').replace('%1', player2Lost ? 'PLAYER2' : 'PLAYER1').replace('%2', reason));
  } else if (name === 'SwForm' || name === 'SlForm') {
    setText(built, 'roundEnd', reasonText(state.training.A.lossReason));
    const m = state.training;
    const p = name === 'SwForm' ? 'sw' : 'sl';
    const second = m.character === 2;
    setPicture(built, `${p}face`, name === 'SwForm' ? m.swface : m.slface);
    setText(built, `${p}name`, m.subname);
    setBackground(built, `${p}name`, second ? Color.purple : Color.navy);
    put(built, `${p}name`, 'fg', second, (node, v) => { node.style.color = v ? Color.fuchsia : Color.aqua; });
    setBackground(built, `${p}lose`, m.resultColor === 'red' ? Color.red : Color.blue);
  } else if (name === 'St15Form') {
    for (const [key, value] of Object.entries(state.editor)) {
      const node = built.elements.get(key);
      if (node && node.tagName === 'INPUT' && document.activeElement !== node && node.value !== String(value)) node.value = String(value);
    }
    for (const key of ['psc', 'ptm']) {
      put(built, key, 'enabled', state.editor.normEnabled, (node, v) => { node.disabled = !v; });
    }
  } else if (name === 'HelpForm') {
    put(built, 'Memo1', 'text', language, (node, v) => { node.textContent = v === 'en' ? helpEn : helpJa; });
  }
  return built;
}

function frontScreen(state) {
  return state.front === 'versus' ? 'versus' : state.front === 'training' ? 'training' : 'title';
}

let shownFront = null;
let shownModals = [];
function render(state) {
  const front = frontScreen(state);
  const built = drawScreen(front, state);
  let moved = false;
  if (shownFront !== front) {
    moved = true;
    root.replaceChildren(built.frame);
    document.title = tr(screens[front].caption, screens[front].context);
    shownFront = front;
    if (built.menuBar) buildMenuBar(built.menuBar, front);
    shownModals = [];
  }
  if (built.menuBar) updateMenuChecks(state, front);
  // The modal screens on top, bottom first.
  const modals = state.modal.filter((m) => screens[m]);
  modals.forEach((m) => drawScreen(m, state));
  if (modals.join() !== shownModals.join()) {
    for (const old of root.querySelectorAll('.modal-layer')) old.remove();
    for (const m of modals) {
      const layer = document.createElement('div');
      layer.className = 'modal-layer';
      layer.append(screen(m).frame);
      root.append(layer);
    }
    shownModals = modals;
    moved = true;
  }
  if (moved) {
    layoutZoom();
    fitCaptions(front);
    modals.forEach(fitCaptions);
  }
}

// The window's size: each window as large as fits, black around it; a
// screen on top is drawn at the same size unless it would not fit.
function layoutZoom() {
  const main = page.built.get(shownFront);
  if (!main) return;
  main.frame.style.zoom = '1';
  const zoom = fitZoom(main.frame);
  main.frame.style.zoom = String(zoom);
  sizeStills(main);
  for (const m of shownModals) {
    const frame = screen(m).frame;
    frame.style.zoom = '1';
    frame.style.zoom = String(Math.min(zoom, fitZoom(frame)));
  }
}
function fitZoom(frame) {
  const w = frame.offsetWidth;
  const h = frame.offsetHeight;
  if (!w || !h) return 1;
  return Math.max(0.25, Math.min(window.innerWidth / w, window.innerHeight / h));
}
window.addEventListener('resize', layoutZoom);

// --- menus ---

const stageCaption = (n) => (n === 15 ? 'ｵﾘｼﾞﾅﾙｽﾃｰｼﾞ' : `ステージ${String(n).replace(/[0-9]/g, (d) => String.fromCharCode(0xff10 + Number(d)))}`);

function helpMenu() {
  return helpItems.map((item) => (item ? { name: item[0], caption: item[1], run: () => send(`open ${item[0]}`) } : null));
}

function menus(front) {
  const training = front === 'training';
  const game = [];
  for (let n = 1; n <= 15; ++n) game.push({ name: `stage${n}`, caption: stageCaption(n), run: () => send(`stage ${n}`), check: true, shortcut: n <= 10 ? `Ctrl+F${n}` : `Shift+F${n - 10}` });
  game.push(null, { name: 'title1', caption: 'タイトルへ移動(&R)', run: () => send('title') });
  game.push(null, { name: 'replayOpen', caption: 'リプレイを開く(&Y)...', run: openReplayFile },
    { name: 'replaySave', caption: 'リプレイを保存(&D)', run: downloadRecording },
    { name: 'pause1', caption: '一時停止(&P)', run: () => send('pause'), shortcut: 'P' });
  const option = [];
  if (training) {
    option.push({ name: 'playsl', caption: 'プレイヤーの選択', sub: [{ name: 'playP1', caption: 'TOVA', run: () => send('menu playP1'), check: true },
      { name: 'playP2', caption: 'LIRRA', run: () => send('menu playP2'), check: true }] }, null);
  }
  option.push({ name: 'bgmsl', caption: 'BGM', sub: [{ name: 'bon1', caption: 'ON', run: () => send('menu bon1'), check: true }, { name: 'boff1', caption: 'OFF', run: () => send('menu boff1'), check: true }] },
    { name: 'wavesl', caption: '効果音', sub: [{ name: 'won1', caption: 'ON', run: () => send('menu won1'), check: true }, { name: 'woff1', caption: 'OFF', run: () => send('menu woff1'), check: true }] },
    null, { name: 'st15sl', caption: 'ｵﾘｼﾞﾅﾙｽﾃｰｼﾞの設定(&S)', run: () => send('open st15sl') }, null);
  const levels = ['人間', 'コンピュータ (弱い)', 'コンピュータ (普通)', 'コンピュータ (強い)'];
  const opponentMenu = (side, caption) => ({ name: `cpu${side}`, caption, sub: levels.map((text, level) => ({ name: `cpu${side}${level}`, caption: text, check: true, run: () => send(`cpu ${side} ${level === 0 ? 'off' : level}`) })) });
  if (!training) option.push(opponentMenu('B', '対戦相手 (PLAYER2)'), opponentMenu('A', '対戦相手 (PLAYER1)'));
  else option.push(opponentMenu('A', '対戦相手 (PLAYER1)'));
  option.push(null, { name: 'keys', caption: 'キー設定(&K)...', run: openKeySetup },
    { name: 'erase', caption: '記録を消去', run: eraseRecord },
    { name: 'language', caption: 'Language / 言語', sub: [{ name: 'langja', caption: '日本語', check: true, run: () => setLanguage('ja'), plain: true },
      { name: 'langen', caption: 'English', check: true, run: () => setLanguage('en'), plain: true }] });
  // Online play through a match server: the page's own window.
  if (!training) option.push(null, { name: 'online', caption: language === 'en' ? 'Online play...' : 'オンライン対戦...', run: () => online.openWindow(page.online), plain: true });
  return [['ゲーム(&G)', game], ['オプション(&O)', option], ['ヘルプ(&H)', helpMenu()]];
}

function buildMenuBar(bar, front) {
  bar.replaceChildren();
  const context = screens[front].context;
  for (const [caption, items] of menus(front)) {
    const top = document.createElement('button');
    top.type = 'button';
    top.className = 'menu-top';
    setCaption(top, tr(caption, context));
    top.addEventListener('click', (e) => {
      const r = top.getBoundingClientRect();
      openMenu(items, r.left, r.bottom, context);
      e.stopPropagation();
    });
    bar.append(top);
  }
}

let checked = new Set();
function updateMenuChecks(state, front) {
  const mode = front === 'versus' ? state.versus : state.training;
  const now = new Set(mode.checked);
  for (const side of ['A', 'B']) now.add(`cpu${side}${mode[side]?.cpu ?? 0}`);
  now.add(language === 'en' ? 'langen' : 'langja');
  checked = now;
}

function openMenu(items, x, y, context = 'TPlayScreen') {
  closeMenu();
  const menu = document.createElement('div');
  menu.className = 'menu';
  const state = page.state;
  const disabledStage = (name) => state && shownFront === 'training' && /^stage[0-9]+$/.test(name) &&
    !state.training.enabledStages.includes(Number(name.slice(5)));
  for (const item of items) {
    if (!item) {
      menu.append(Object.assign(document.createElement('hr'), {}));
      continue;
    }
    const row = document.createElement('button');
    row.type = 'button';
    row.className = 'menu-item';
    if (item.name) row.dataset.name = item.name;
    const mark = document.createElement('span');
    mark.className = 'mark';
    mark.textContent = item.check && checked.has(item.name) ? '✓' : '';
    const text = document.createElement('span');
    text.className = 'caption';
    setCaption(text, item.plain ? item.caption : tr(item.caption, context));
    const shortcut = document.createElement('span');
    shortcut.className = 'shortcut';
    shortcut.textContent = item.sub ? '▸' : item.shortcut ?? '';
    row.append(mark, text, shortcut);
    if (item.name && disabledStage(item.name)) row.disabled = true;
    row.addEventListener('click', (e) => {
      e.stopPropagation();
      if (item.sub) {
        const r = row.getBoundingClientRect();
        openMenu(item.sub, r.right, r.top, context);
        return;
      }
      closeMenu();
      item.run();
    });
    menu.append(row);
  }
  document.body.append(menu);
  const r = menu.getBoundingClientRect();
  menu.style.left = `${Math.max(0, Math.min(x, window.innerWidth - r.width))}px`;
  menu.style.top = `${Math.max(0, Math.min(y, window.innerHeight - r.height))}px`;
  page.menuOpen = menu;
}
function closeMenu() {
  for (const m of document.querySelectorAll('.menu')) m.remove();
  page.menuOpen = null;
}
document.addEventListener('click', closeMenu);

// --- messages (the page's own boxes) ---

function showMessage(text, { onClose } = {}) {
  const layer = document.createElement('div');
  layer.className = 'message-layer';
  const box = document.createElement('div');
  box.className = 'message';
  box.setAttribute('role', 'alertdialog');
  const p = document.createElement('p');
  p.textContent = text;
  const ok = document.createElement('button');
  ok.type = 'button';
  ok.textContent = 'OK';
  ok.addEventListener('click', () => { layer.remove(); onClose?.(); });
  box.append(p, ok);
  layer.append(box);
  document.body.append(layer);
  ok.focus();
}

// --- commands ---

function send(...lines) {
  if (page.watching || !page.engine || page.engine.dead) return;
  sound.unlock();
  // An input comes at the page's moment: the clock catches up first.
  if (!page.manualClock) page.engine.advanceTo(performance.now() - page.startTime, { exactly: true });
  page.engine.send(...lines);
  afterInput();
}

function buttonClick(entry) {
  if (entry.command === 'end') return;  // a page is closed by its browser
  if (entry.command) send(entry.command);
}

function afterInput() {
  frame(performance.now(), true);
  schedule();  // the input may have brought a task due sooner
  saveSettings();
}

function saveSettings() {
  if (!page.state || page.watching) return;
  const next = store.fromState(page.engine.state(), page.settings);
  if (page.editorDefaults && JSON.stringify(next.custom) === JSON.stringify(page.editorDefaults)) next.custom = null;
  next.language = language;
  next.keys = page.settings.keys;
  if (JSON.stringify(next) !== JSON.stringify(page.settings)) {
    page.settings = next;
    store.save(localStorage, next);
  }
}

function setLanguage(next) {
  language = next;
  page.settings.language = next;
  store.save(localStorage, page.settings);
  document.documentElement.lang = next;
  // Every screen is built again in the new words.
  page.built.clear();
  shownFront = null;
  shownModals = [];
  if (page.state) render(page.state);
}

function eraseRecord() {
  const text = tr('開いたステージの記録を消去します。よろしいですか？', 'TPlayScreen');
  if (!window.confirm(text)) return;
  send('relock');
}

// --- recordings ---

function downloadRecording() {
  const script = page.engine.recording();
  const blob = new Blob([script], { type: 'text/plain' });
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = `rindel-${new Date().toISOString().replace(/[:.]/g, '-')}.txt`;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

function openReplayFile() {
  const input = document.createElement('input');
  input.type = 'file';
  input.accept = '.txt,text/plain';
  input.addEventListener('change', async () => {
    const file = input.files?.[0];
    if (file) await watchReplay(file);
  });
  input.click();
}

const kMaxReplayBytes = 4 * 1024 * 1024;

export async function watchReplay(file) {
  const replayTitle = tr('リプレイを開く', 'TPlayScreen');
  if (file.size > kMaxReplayBytes) return showMessage(`${replayTitle}: ${file.name}: ${tr('読み込めません', 'Rindel')}`);
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(await file.arrayBuffer());
  } catch {
    return showMessage(`${replayTitle}: ${file.name}: ${tr('読み込めません', 'Rindel')}`);
  }
  const why = page.engine.checkReplay(text);
  if (why) return showMessage(`${replayTitle}: ${file.name}: ${why}`);
  let engine;
  try {
    engine = await createEngine({ onAbort: () => {} });
  } catch {
    return showMessage(`${replayTitle}: ${file.name}: ${tr('読み込めません', 'Rindel')}`);
  }
  // The lines run at their own moments: waits pass as the page's time does.
  const lines = text.split(/\r?\n/);
  page.watching = { engine, lines, next: 0, at: 0, start: page.manualClock ? page.manualElapsed : performance.now(), startedAt: performance.now(), name: file.name };
  document.body.classList.add('watching');
  schedule();
}

function stepReplay(now) {
  const w = page.watching;
  const t = page.manualClock ? page.manualElapsed - w.start : now - w.start;
  try {
    while (w.next < w.lines.length) {
      const line = w.lines[w.next];
      if (line.startsWith('wait ')) {
        const until = w.at + Number(line.slice(5));
        if (until > t) {
          w.engine.advanceTo(t);
          break;
        }
        // The line after a wait comes at the wait's end, as in rindel-sim,
        // even when no task falls due there (the clock would stay behind).
        w.engine.advanceTo(until, { exactly: true });
        w.at = until;
      } else if (line !== '' && !line.startsWith('#') && line !== 'print') {
        w.engine.send(line);
      }
      ++w.next;
    }
  } catch {
    stopWatching();
    return showMessage(`${tr('リプレイを開く', 'TPlayScreen')}: ${w.name}: ${tr('読み込めません', 'Rindel')}`);
  }
  if (w.next >= w.lines.length && !w.ended) {
    w.ended = true;
    page.replayFinal = w.engine.state();
  }
}

function stopWatching() {
  // The game beneath stood still while the replay played.
  if (!page.manualClock) page.startTime += performance.now() - page.watching.startedAt;
  page.watching = null;
  document.body.classList.remove('watching');
  shownFront = null;
}

// --- keys and pads ---

const actionCommand = [['a', 'd', 's'], ['4', '6', '5']];

// The desktop's portable name of a key event.
export function keyName(event) {
  const named = { ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up', ArrowDown: 'Down', ' ': 'Space', Enter: 'Return' };
  if (named[event.key]) return named[event.key];
  if (event.key.length === 1) return event.key.toUpperCase();
  return event.key;
}

function playerAction(name) {
  for (let p = 0; p < 2; ++p) {
    for (let a = 0; a < 3; ++a) if (page.settings.keys[p][a] === name) return [p, a];
  }
  return null;
}

function onKey(event) {
  if (document.querySelector('.message-layer')) return;
  if (page.keySetup?.waiting) return keySetupKey(event);
  if (page.watching) {
    if (event.key === 'Escape') stopWatching();
    return;
  }
  const state = page.state;
  if (!state) return;
  const fn = /^F([0-9]+)$/.exec(event.key);
  if (fn && (event.ctrlKey || event.shiftKey) && (shownFront === 'versus' || shownFront === 'training')) {
    const n = Number(fn[1]) + (event.shiftKey ? 10 : 0);
    if ((event.ctrlKey && n >= 1 && n <= 10) || (event.shiftKey && n >= 11 && n <= 15)) {
      event.preventDefault();
      send(`stage ${n}`);
    }
    return;
  }
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  const top = state.modal[state.modal.length - 1];
  if (top) {
    if (event.key === 'Escape' || event.key === 'Enter') {
      event.preventDefault();
      send('ok');
      return;
    }
  }
  if (event.key === 'p' || event.key === 'P' || event.key === 'Pause') {
    if (shownFront !== 'title') send('pause');
    return;
  }
  const found = playerAction(keyName(event));
  if (!found) return;
  event.preventDefault();
  if (event.repeat) return;
  send(`key ${actionCommand[found[0]][found[1]]}`);
}
document.addEventListener('keydown', onKey);
document.addEventListener('pointerdown', () => sound.unlock(), { capture: true });

// Pads: the first for player 1, the second for player 2; left, right and
// the bottom face button act as the keys, Start pauses.
const padHeld = new Map();
function pollPads() {
  const pads = navigator.getGamepads ? navigator.getGamepads() : [];
  let seat = 0;
  for (const pad of pads) {
    if (!pad || seat > 1) continue;
    const pressed = [
      pad.buttons[14]?.pressed || (pad.axes[0] ?? 0) < -0.5,
      pad.buttons[15]?.pressed || (pad.axes[0] ?? 0) > 0.5,
      pad.buttons[0]?.pressed,
      pad.buttons[9]?.pressed,
    ];
    pressed.forEach((down, i) => {
      const id = `${pad.index}.${i}`;
      if (down && !padHeld.get(id)) {
        if (i === 3) send('pause');
        else send(`key ${actionCommand[seat][i]}`);
      }
      padHeld.set(id, !!down);
    });
    ++seat;
  }
}

// --- key set-up ---

function openKeySetup() {
  const context = 'TKeyConfigForm';
  const layer = document.createElement('div');
  layer.className = 'modal-layer keysetup-layer';
  const box = document.createElement('section');
  box.className = 'window keysetup';
  const bar = document.createElement('header');
  bar.className = 'titlebar';
  bar.textContent = tr('Rindel Ver1.0 - キー設定', context);
  const client = document.createElement('div');
  client.className = 'client keys';
  const status = document.createElement('p');
  status.className = 'status';
  const rows = [];
  const refresh = () => {
    rows.forEach(([p, a, b]) => { b.textContent = page.settings.keys[p][a]; });
  };
  ['プレイヤー1', 'プレイヤー2'].forEach((playerName, p) => {
    const heading = document.createElement('h3');
    heading.textContent = tr(playerName, context);
    client.append(heading);
    ['左', '右', '決定'].forEach((actionName, a) => {
      const row = document.createElement('div');
      row.className = 'keyrow';
      const name = document.createElement('span');
      name.textContent = tr(actionName, context);
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.key = `${p}${a}`;
      b.addEventListener('click', () => {
        page.keySetup = { waiting: true, player: p, action: a, status, refresh, playerName: tr(playerName, context), actionName: tr(actionName, context) };
        status.textContent = tr('%1の「%2」に使うキーを押して下さい（Escで取り消し）', context).replace('%1', tr(playerName, context)).replace('%2', tr(actionName, context));
      });
      rows.push([p, a, b]);
      row.append(name, b);
      client.append(row);
    });
  });
  const standard = document.createElement('button');
  standard.type = 'button';
  standard.textContent = tr('標準に戻す', context);
  standard.addEventListener('click', () => {
    page.settings.keys = store.standardKeys.map((row) => [...row]);
    store.save(localStorage, page.settings);
    refresh();
  });
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'close';
  close.textContent = tr('閉じる', context);
  close.addEventListener('click', () => { layer.remove(); page.keySetup = null; });
  client.append(status, standard, close);
  box.append(bar, client);
  layer.append(box);
  document.body.append(layer);
  box.style.zoom = page.built.get(shownFront)?.frame.style.zoom ?? '1';
  page.keySetup = { waiting: false };
  refresh();
}

function keySetupKey(event) {
  event.preventDefault();
  const k = page.keySetup;
  const context = 'TKeyConfigForm';
  k.waiting = false;
  if (event.key === 'Escape') {
    k.status.textContent = '';
    return;
  }
  const name = keyName(event);
  if (!store.bindableKey(name)) {
    k.status.textContent = tr('「%1」は使えません', context).replace('%1', name);
    return;
  }
  const other = playerAction(name);
  if (other && (other[0] !== k.player || other[1] !== k.action)) {
    // The two actions trade their keys, so no key ever does two things.
    page.settings.keys[other[0]][other[1]] = page.settings.keys[k.player][k.action];
  }
  page.settings.keys[k.player][k.action] = name;
  store.save(localStorage, page.settings);
  k.status.textContent = tr('%1の「%2」は「%3」になりました', context).replace('%1', k.playerName).replace('%2', k.actionName).replace('%3', name);
  k.refresh();
}

// --- the frame loop ---

// One of the engine's messages in the language shown, by its identifier:
// its text with blanks translated (the phrase book holds the Japanese), then
// each blank filled once. A text from outside is shown as it came.
function messageWords(e) {
  if (!e.pattern || e.id === 'shown') return e.text;
  const args = e.args ?? [];
  return tr(e.pattern, 'Rindel').replace(/%([1-9])/g, (whole, n) => args[n - 1] ?? '');
}

function handleEvents(events) {
  for (const e of events) {
    if (e.event === 'message')
      showMessage(messageWords(e));
    else if (e.event === 'sound') sound.event(e);
  }
}

function frame(now, fromInput = false) {
  const engine = page.watching ? page.watching.engine : page.engine;
  if (!engine || engine.dead) return;
  if (page.watching && (!fromInput || page.manualClock)) stepReplay(now);
  else if (!page.watching && !page.manualClock) engine.advanceTo(now - page.startTime);
  if (!page.watching) handleEvents(engine.newEvents());
  const state = engine.changedState();
  if (state) {
    page.state = state;
    render(state);
  }
}

let padsConnected = 0;
window.addEventListener('gamepadconnected', () => { ++padsConnected; schedule(); });
window.addEventListener('gamepaddisconnected', () => { padsConnected = Math.max(0, padsConnected - 1); });

// The engine's tasks run when they fall due, woken by a timer, and the page
// draws in the next animation frame only when what it shows has changed:
// most ticks of a round change nothing that can be seen, and then the page
// neither reads the state nor asks for a frame. Keys draw at once (send).
// Pads are polled in every frame, and a replay is played frame by frame.
let timer = 0;
let frameWanted = false;

function wantFrame() {
  if (frameWanted) return;
  frameWanted = true;
  requestAnimationFrame(loop);
}

function clockRuns() {
  return page.engine && !page.engine.dead && !page.manualClock && !document.hidden;
}

function schedule() {
  clearTimeout(timer);
  timer = 0;
  if (frameWanted) return;
  if (padsConnected || page.watching) return wantFrame();
  if (!clockRuns()) return;
  page.lastFrame = 0;  // the frames stop here: no frame is missed meanwhile
  const dueIn = page.engine.nextDue() - (performance.now() - page.startTime);
  // A timer may come a fraction of a millisecond early: it is set for the
  // millisecond after the task's, so the wake finds the task due.
  if (dueIn < 2 ** 31) timer = setTimeout(wake, Math.max(0, Math.ceil(dueIn) + 1));
}

function wake() {
  timer = 0;
  if (!clockRuns() || page.watching) return schedule();
  const engine = page.engine;
  engine.advanceTo(performance.now() - page.startTime);
  handleEvents(engine.newEvents());  // a sound is heard at its own tick
  if (engine.changed()) wantFrame();
  else schedule();
}

function loop(now) {
  frameWanted = false;
  if (page.lastFrame && now - page.lastFrame > 1000 / 60 * 1.5) page.dropped += Math.round((now - page.lastFrame) / (1000 / 60)) - 1;
  page.lastFrame = now;
  if (padsConnected) pollPads();
  frame(now);
  schedule();
}

// A tab out of sight does not play on: its clock stands until the player
// is back, as if the browser had paused the game.
let hiddenAt = null;
document.addEventListener('visibilitychange', () => {
  if (document.hidden) {
    hiddenAt = performance.now();
    return;
  }
  if (hiddenAt === null) return;
  const away = performance.now() - hiddenAt;
  hiddenAt = null;
  if (!page.manualClock) {
    page.startTime += away;
    if (page.watching) page.watching.start += away;
  }
  schedule();
});

// --- start ---

async function start() {
  const { settings, damaged } = store.load(localStorage);
  page.settings = settings;
  language = settings.language;
  document.documentElement.lang = language;
  try {
    page.engine = await createEngine({
      record: new Date().toISOString().slice(0, 19),
      onAbort: () => showMessage(tr('不明なエラーです', 'Rindel')),
    });
  } catch {
    root.textContent = 'Rindel could not start in this browser.';
    return;
  }
  page.editorDefaults = store.fromState(page.engine.state(), store.defaults()).custom;
  page.engine.send(...store.restoredLines(settings));
  page.startTime = performance.now() - page.engine.now();
  page.state = page.engine.state();
  render(page.state);
  document.body.dataset.ready = '1';
  if (damaged) {
    showMessage(`${tr('設定を読み込めませんでした。標準の設定で始めます。', 'TWebPage')} (${damaged})`);
    store.save(localStorage, page.settings);
  }
  schedule();
}

start();
