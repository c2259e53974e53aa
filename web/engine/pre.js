// The page's side of the line queue (see lines.js).
Module.queue = [];
Module.waiting = null;
Module.lineWanted = function (give) {
  if (Module.queue.length > 0) give(Module.queue.shift());
  else Module.waiting = give;
};
// Sends lines to the engine; they have all run when this returns.
Module.feed = function (lines) {
  for (const line of lines) Module.queue.push(line);
  while (Module.waiting && Module.queue.length > 0) {
    const give = Module.waiting;
    Module.waiting = null;
    give(Module.queue.shift());
  }
};
