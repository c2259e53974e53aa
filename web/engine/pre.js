// The page's side of the engine's lines (see lines.js). While no result
// dialog waits for a line, a line is carried out at once (rindel_line); a
// dialog's loop asks for the page's next line (lineWanted) and the engine
// sleeps (Asyncify) until the page gives one.
Module.queue = [];
Module.waiting = null;
Module.lineWanted = function (give) {
  if (Module.queue.length > 0) give(Module.queue.shift());
  else Module.waiting = give;
};
Module.direct = function (name, line) {
  stringToUTF8(line, Module._rindel_line_buffer(), 4096);
  Module[name]();
};
// Sends lines to the engine; they have all run when this returns.
Module.feed = function (lines) {
  for (const line of lines) Module.queue.push(line);
  while (Module.queue.length > 0) {
    const line = Module.queue.shift();
    if (Module.waiting) {
      const give = Module.waiting;
      Module.waiting = null;
      give(line);
    } else Module.direct('_rindel_line', line);
  }
};
// The clock on by `ms`, as a `wait` line would: at once while no dialog
// waits for a line, without writing or reading one.
Module.advance = function (ms) {
  if (Module.waiting || Module.queue.length > 0) Module.feed([`wait ${ms}`]);
  else Module._rindel_advance(ms);
};
// The first line: `record DATE` or `watch`.
Module.start = function (line) {
  Module.direct('_rindel_start', line);
};
