// Online play: the page's WebSocket to a match server, for the engine's
// session (web/engine/web_line.h). The engine says which connection it wants
// and what to send; this file holds the socket, hands the engine what
// arrives, and keeps the session's clock going with `net poll`.
// The window to choose a server, a name and a room is here too.

const kPollMs = 20;

// The texts a player reads, by what the session said: the game's Japanese,
// put into English by the project's translation file (its own context
// TWebOnline, and the desktop network window's words where they are the same).
const texts = {
  ja: {
    title: 'Rindel Ver1.0 - オンライン対戦',
    server: 'サーバー', name: 'プレイヤー名', code: '部屋の番号',
    create: '部屋を作る', join: '部屋に入る', watch: '観戦する', close: '閉じる', cancel: 'やめる',
    idle: 'サーバーの WebSocket のアドレス (ホスト:ポート) とプレイヤー名を入れてください。',
    connecting: 'サーバーに接続しています…',
    waitingGuest: '部屋の番号 %1 を相手に伝えてください。相手を待っています…',
    joining: '部屋 %1 に入っています…',
    connected: '対戦中 (部屋 %1)',
    unreachable: 'サーバーに接続できません。アドレスを確かめてください。',
    refused: 'サーバーに断られました: %1',
    badAddress: 'アドレスは ホスト:ポート の形で入れてください。',
    badName: 'プレイヤー名は 1〜24 バイトで入れてください。',
    badCode: '部屋の番号を入れてください。',
    lost: '通信が切れました。',
    notNow: '二人で対戦の画面で、ラウンドの合間に始めてください。',
  },
};

// What the server's refusals say, for the player: the session's own words
// after "the server refused: ".
function refusalText(message, t) {
  const why = message.replace(/^the server refused: /, '');
  return t.refused.replace('%1', why);
}

export function createOnline({ getEngine, language, translate, afterPoll, zoom }) {
  let socket = null;  // {ws, attempt}
  let reached = false;  // the server answered once since the player asked
  let timer = 0;
  let window = null;
  const english = () =>
    Object.fromEntries(Object.entries(texts.ja).map(([key, text]) => [key, translate(text, 'TWebOnline')]));
  const t = () => (language() === 'en' ? english() : texts.ja);

  function status() {
    const engine = getEngine();
    return engine ? engine.netStatus() : { state: 'none' };
  }

  // The socket the engine wants, and its packets out.
  function pump() {
    const engine = getEngine();
    if (!engine || engine.dead) return;
    const wanted = engine.netWanted();
    if (socket && socket.ws.readyState === WebSocket.OPEN) {
      for (const packet of engine.netPackets()) socket.ws.send(packet);
    } else {
      engine.netPackets();  // nothing can go out on a socket not open
    }
    if (socket && (socket.attempt !== wanted.attempt || !wanted.address)) {
      socket.ws.close();
      socket = null;
    }
    if (!socket && wanted.address) open(wanted.attempt, wanted.address);
  }

  function open(attempt, address) {
    const scheme = location.protocol === 'https:' ? 'wss' : 'ws';
    let ws;
    try {
      ws = new WebSocket(`${scheme}://${address}/`);
    } catch {
      getEngine().netEvent(attempt, 3);
      return;
    }
    ws.binaryType = 'arraybuffer';
    socket = { ws, attempt };
    const event = (kind, bytes) => {
      const engine = getEngine();
      if (!engine || engine.dead) return;
      engine.netEvent(attempt, kind, bytes);
      poll();
    };
    ws.addEventListener('open', () => { reached = true; event(1); });
    ws.addEventListener('message', (e) => {
      // The server sends binary messages only; anything else ends the line.
      if (e.data instanceof ArrayBuffer) event(2, new Uint8Array(e.data));
      else event(3);
    });
    ws.addEventListener('close', () => { if (socket?.ws === ws) socket = null; event(3); });
  }

  // The session on: its handshake, or the game towards the page's moment.
  function poll() {
    const engine = getEngine();
    if (!engine || engine.dead) return stop();
    const before = status();
    engine.send('net poll');
    pump();
    const after = status();
    afterPoll(before, after);
    showStatus(after);
    if (after.state !== 'connecting' && after.state !== 'connected') stop();
  }

  function run() {
    clearInterval(timer);
    timer = setInterval(poll, kPollMs);
  }
  function stop() {
    clearInterval(timer);
    timer = 0;
    pump();
  }

  function start(lines) {
    const engine = getEngine();
    reached = false;
    engine.send(...lines);
    // The engine refuses a start anywhere but between rounds of versus.
    if (status().state !== 'connecting') {
      setStatus(t().notNow, true);
      return;
    }
    pump();
    run();
    showStatus(status());
  }

  // --- the window ---

  function field(label, value, name) {
    const row = document.createElement('label');
    row.className = 'onlinerow';
    const caption = document.createElement('span');
    caption.textContent = label;
    const input = document.createElement('input');
    input.type = 'text';
    input.value = value;
    input.name = name;
    input.spellcheck = false;
    input.addEventListener('keydown', (e) => e.stopPropagation());
    row.append(caption, input);
    return [row, input];
  }

  function setStatus(text, error = false) {
    if (!window) return;
    window.status.textContent = text;
    window.status.classList.toggle('error', error);
  }

  function showStatus(s) {
    if (!window) return;
    const words = t();
    window.box.dataset.state = s.state;
    if (s.room) window.box.dataset.room = s.room;
    const busy = s.state === 'connecting';
    for (const b of window.buttons) b.disabled = busy;
    window.cancel.hidden = !busy;
    if (s.state === 'connecting') {
      if (s.role === 'host' && s.room) setStatus(words.waitingGuest.replace('%1', s.room));
      else if (s.role !== 'host' && window.code.value) setStatus(words.joining.replace('%1', window.code.value.toUpperCase()));
      else setStatus(words.connecting);
    } else if (s.state === 'connected') {
      setStatus(words.connected.replace('%1', s.room));
      closeWindow();
    } else if (s.state === 'failed') {
      const m = s.message || '';
      // A server that never answered is told apart from one that said no.
      setStatus(m.startsWith('the server refused') ? refusalText(m, words) : !reached ? words.unreachable : m, true);
    } else if (s.state === 'lost') {
      setStatus(words.lost, true);
    }
  }

  function closeWindow() {
    window?.layer.remove();
    window = null;
  }

  function openWindow(saved) {
    closeWindow();
    const words = t();
    const layer = document.createElement('div');
    layer.className = 'modal-layer online-layer';
    const box = document.createElement('section');
    box.className = 'window online';
    const bar = document.createElement('header');
    bar.className = 'titlebar';
    bar.textContent = words.title;
    const client = document.createElement('div');
    client.className = 'client onlineclient';
    const [serverRow, server] = field(words.server, saved.server || `${location.hostname || '127.0.0.1'}:7462`, 'server');
    const [nameRow, name] = field(words.name, saved.name || 'player', 'name');
    const [codeRow, code] = field(words.code, '', 'code');
    const statusLine = document.createElement('p');
    statusLine.className = 'status';
    const buttons = [];
    const button = (caption, action) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.action = action;
      b.textContent = caption;
      b.addEventListener('click', () => begin(action));
      buttons.push(b);
      return b;
    };
    const row = document.createElement('div');
    row.className = 'onlinebuttons';
    row.append(button(words.create, 'create'), button(words.join, 'join'), button(words.watch, 'watch'));
    const cancel = document.createElement('button');
    cancel.type = 'button';
    cancel.dataset.action = 'cancel';
    cancel.textContent = words.cancel;
    cancel.hidden = true;
    cancel.addEventListener('click', () => { getEngine().send('net cancel'); stop(); setStatus(words.idle); showStatus(status()); });
    const close = document.createElement('button');
    close.type = 'button';
    close.className = 'close';
    close.textContent = words.close;
    close.addEventListener('click', () => {
      if (status().state === 'connecting') getEngine().send('net cancel');
      stop();
      closeWindow();
    });
    client.append(serverRow, nameRow, codeRow, row, statusLine, cancel, close);
    box.append(bar, client);
    layer.append(box);
    document.body.append(layer);
    box.style.zoom = zoom();
    window = { layer, box, status: statusLine, buttons, cancel, code };
    setStatus(words.idle);

    function begin(action) {
      const address = server.value.trim();
      const who = name.value.trim();
      const room = code.value.trim().toUpperCase();
      if (!/^[^\s/:]+:[0-9]{1,5}$/.test(address)) return setStatus(words.badAddress, true);
      const bytes = new TextEncoder().encode(who).length;
      if (bytes < 1 || bytes > 24) return setStatus(words.badName, true);
      if (action !== 'create' && !/^[A-Z0-9]{1,16}$/.test(room)) return setStatus(words.badCode, true);
      saved.server = address;
      saved.name = who;
      start([`net server ${address}`, `net name ${who}`, action === 'create' ? 'net room create' : `net room ${action} ${room}`]);
    }
  }

  return { openWindow, status, get open() { return window !== null; } };
}
