#include "core/script/stand_in_media.h"

#include "core/shell/shell.h"

namespace rindel::script {

bool StandInMedia::take(const Command& c) {
  if (c.name == "mediafail") {
    failing_[c.args[0]] = c.text;
  } else if (c.name == "mediaok") {
    failing_.erase(c.args[0]);
  } else if (c.name == "musicend") {
    musicAtEnd_ = true;
  } else {
    return false;
  }
  return true;
}

bool StandInMedia::open(SoundPlayer player, const std::string& path, std::string& error) {
  const auto failing = failing_.find(baseName(path));
  if (failing != failing_.end()) {
    // The same words the desktop program's players use for a missing file,
    // unless the script says what the window showed.
    error = failing->second.empty() ? "Cannot open the sound file \"" + path + "\": the file does not exist."
                                    : failing->second;
    return false;
  }
  restart(player);
  return true;
}

bool StandInMedia::helpTextLoads(const std::string& path) const { return failing_.count(baseName(path)) == 0; }

}  // namespace rindel::script
