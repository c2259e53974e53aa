#pragma once
#include <map>
#include <string>

#include "core/match/frontend.h"
#include "core/script/script.h"

namespace rindel::script {

// The media players of a front end that plays no sound (rindel-sim, the
// page's engine): every file opens and plays at once, except those a
// script says failed (`mediafail FILE [TEXT]`, until `mediaok FILE`), and
// the tune reaches its end when the script says so (`musicend`). A desktop
// recording writes these lines for what its real players did, so a replay
// meets the same failures and the same tune ends at the same moments.
class StandInMedia {
 public:
  // The three commands above; false for any other.
  bool take(const Command& command);

  bool open(SoundPlayer player, const std::string& path, std::string& error);
  void rewound(SoundPlayer player) { restart(player); }
  void played(SoundPlayer player) { restart(player); }  // a tune that played to its end starts again
  bool atEnd(SoundPlayer player) const { return player == SoundPlayer::Music && musicAtEnd_; }
  bool helpTextLoads(const std::string& path) const;

 private:
  void restart(SoundPlayer player) {
    if (player == SoundPlayer::Music) musicAtEnd_ = false;
  }
  std::map<std::string, std::string> failing_;  // file name -> its message ("" for the usual one)
  bool musicAtEnd_ = false;
};

}  // namespace rindel::script
