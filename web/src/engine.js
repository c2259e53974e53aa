// The engine in WebAssembly (web/engine): the game on its own clock, fed the
// same command lines rindel-sim reads. This file is the page's only way to
// it: create, send a line, advance the clock, read the state and events.

export async function createEngine(date, { onAbort } = {}) {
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
  call(() => module.feed([date]));
  let eventCount = 0;
  return {
    // Sends command lines; they have all run when this returns.
    send(...lines) {
      call(() => module.feed(lines));
    },
    now: () => module._rindel_now(),
    // Lets virtual time pass up to `t` ms since the start. While no task
    // falls due the clock may stay behind: nothing would change.
    advanceTo(t, { exactly = false } = {}) {
      const now = module._rindel_now();
      if (t < now + 1) return;
      if (!exactly && Math.floor(t) < module._rindel_next_due()) return;
      call(() => module.feed([`wait ${Math.floor(t - now)}`]));
    },
    nextDue: () => module._rindel_next_due(),
    // The state as rindel-sim's `print` writes it (its events left empty),
    // or null when nothing but the time changed since the last call.
    changedState() {
      const pointer = call(() => module._rindel_state_if_changed());
      return pointer ? JSON.parse(text(pointer)) : null;
    },
    state: () => JSON.parse(text(call(() => module._rindel_state()))),
    // The events that happened since the last call.
    newEvents() {
      if (module._rindel_event_count() === eventCount) return [];
      const reply = JSON.parse(text(call(() => module._rindel_events(eventCount))));
      eventCount = reply.count;
      return reply.events;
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
    get dead() {
      return dead;
    },
  };
}
