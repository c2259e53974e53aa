// The engine in WebAssembly (web/engine): the game on its own clock, every
// line carried out by the engine's command layer, as in rindel-sim and the
// window's replays. This file is the page's only way to it: create, send a
// line, advance the clock, read the state and events.

// `record`: the player's own session, recorded from `date` on; without it a
// replay being watched, whose file says everything itself.
export async function createEngine({ record, onAbort } = {}) {
  // rindel_engine.js (loaded by index.html) defines createRindelEngine.
  const module = await globalThis.createRindelEngine({
    locateFile: (path) => new URL(path, new URL('./', document.baseURI)).href,
    onAbort: (why) => onAbort?.(why),
    print: () => {},
    printErr: () => {},
  });
  let dead = false;
  const call = (f) => {
    if (dead) throw new Error('the engine has stopped');
    try {
      return f();
    } catch (error) {
      dead = true;
      onAbort?.(String(error));
      throw error;
    }
  };
  const text = (pointer) => module.UTF8ToString(pointer);
  // The network session's timers read the page's clock, set before every line.
  const feed = (lines) => {
    module._rindel_net_clock(performance.now());
    module.feed(lines);
  };
  call(() => module.start(record ? `record ${record}` : 'watch'));
  let shownRevision = -1;
  return {
    // Sends command lines; they have all run when this returns.
    send(...lines) {
      call(() => feed(lines));
    },
    now: () => module._rindel_now(),
    // Lets virtual time pass up to `t` ms since the start. While no task
    // falls due the clock may stay behind: nothing would change.
    advanceTo(t, { exactly = false } = {}) {
      const now = module._rindel_now();
      if (t < now + 1) return;
      if (!exactly && Math.floor(t) < module._rindel_next_due()) return;
      call(() => {
        module._rindel_net_clock(performance.now());
        module.advance(Math.floor(t - now));
      });
    },
    nextDue: () => module._rindel_next_due(),
    // Whether what the page shows may have changed since changedState last
    // gave it: nothing is written or parsed to know.
    changed: () => call(() => module._rindel_revision()) !== shownRevision,
    // What the page shows, or null when none of it changed since the last
    // call: the part of `print`'s state the page draws, in the same names,
    // for the screens in sight only (`state` below gives all of it).
    changedState() {
      const revision = call(() => module._rindel_revision());
      if (revision === shownRevision) return null;
      shownRevision = revision;
      return JSON.parse(text(module._rindel_shown_state()));
    },
    state: () => JSON.parse(text(call(() => module._rindel_state()))),
    // The events that happened since the last call.
    newEvents() {
      if (!module._rindel_events_waiting()) return [];
      return JSON.parse(text(call(() => module._rindel_events())));
    },
    recording: () => text(call(() => module._rindel_recording())),
    checkReplay(script) {
      const bytes = module.lengthBytesUTF8(script) + 1;
      const pointer = module._malloc(bytes);
      try {
        module.stringToUTF8(script, pointer, bytes);
        return text(call(() => module._rindel_check_replay(pointer)));
      } finally {
        module._free(pointer);
      }
    },
    // Online play (web/src/online.js): the connection the engine wants, what
    // the page's socket did (1 open, 2 a message, 3 closed), the packets to
    // send, and the session's state.
    netWanted: () => ({ attempt: module._rindel_net_attempt(), address: text(module._rindel_net_wanted()) }),
    netEvent(attempt, kind, bytes = new Uint8Array(0)) {
      const pointer = module._malloc(Math.max(1, bytes.length));
      try {
        module.HEAPU8.set(bytes, pointer);
        call(() => module._rindel_net_event(attempt, kind, pointer, bytes.length));
      } finally {
        module._free(pointer);
      }
    },
    netPackets() {
      const out = [];
      while (module._rindel_net_outgoing() > 0) {
        const at = module._rindel_net_packet();
        out.push(module.HEAPU8.slice(at, at + module._rindel_net_packet_size()));
        module._rindel_net_sent();
      }
      return out;
    },
    netStatus: () => JSON.parse(text(call(() => module._rindel_net_status()))),
    get dead() {
      return dead;
    },
  };
}
