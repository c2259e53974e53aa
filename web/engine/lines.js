// The engine's one import: the next command line from the page. When the
// page has sent none yet the engine sleeps (Asyncify) until Module.feed
// hands it one; a line already waiting is given at once, without sleeping.
mergeInto(LibraryManager.library, {
  rindel_next_line: function (buffer, capacity) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.lineWanted(function (line) {
        stringToUTF8(line, buffer, capacity);
        wakeUp(0);
      });
    });
  },
});
