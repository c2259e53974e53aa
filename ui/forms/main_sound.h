#pragma once
#include <memory>
#include <string>

#include "core/match/frontend.h"

namespace rindel::ui {

// The five media players as the desktop program drives them. The real set
// plays through the sound layer; tests put a stand-in here to see what the
// game asked for without a sound device.
class MainSound {
 public:
  virtual ~MainSound() = default;
  virtual bool open(SoundPlayer player, const std::string& path, std::string& error) = 0;
  virtual void rewind(SoundPlayer player) = 0;
  virtual void play(SoundPlayer player) = 0;
  virtual void stop(SoundPlayer player) = 0;
  virtual bool atEnd(SoundPlayer player) = 0;
};

// The players of the sound layer (music and voices from the start directory).
std::unique_ptr<MainSound> makeSoundLayer();

}  // namespace rindel::ui
