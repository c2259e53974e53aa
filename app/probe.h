#pragma once

namespace rindel::app {

// Measuring the desktop program from inside (`make bench`), switched on by
// RINDEL_PROBE=<file>; without it nothing is installed and nothing changes.
// Writes "name value" lines to the file as figures come in:
//   mapped_ms, cpu_to_map_ms  the title window's first expose, from the
//                             moment in RINDEL_PROBE_T0 (ns, CLOCK_REALTIME,
//                             taken by whoever started the program)
//   buttons_ms                the title's buttons enabled (start-up done)
//   sound_ms                  the sound layer loaded, its players made (the
//                             title's music starts then); sound_after_map_ms
//                             the same from mapped_ms
//   round_started             RINDEL_PROBE_ROUND=1 (or =nomusic): a versus
//                             round is started once the buttons are enabled
//   result_shown              RINDEL_PROBE_ROUND=result: that round ends at
//                             once and its result dialog is left open
//   key_ms                    one per key press: from the key event to the
//                             end of the repaint it causes (the first time
//                             the event loop waits again after painting);
//                             RINDEL_PROBE_KEYS=N presses N keys itself
//   fastplay_done             RINDEL_PROBE_FASTPLAY=<virtual ms> plays that
//                             long on the manual clock as fast as it runs
void installProbe();
// The sound layer is ready (sound_ms); nothing without a probe.
void noteSoundReady();

}  // namespace rindel::app
