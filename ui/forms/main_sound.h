#pragma once
#include <functional>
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
  // A file that cannot be opened says why in `error`.
  virtual bool open(SoundPlayer player, const std::string& path, Message& error) = 0;
  virtual void rewind(SoundPlayer player) = 0;
  virtual void play(SoundPlayer player) = 0;
  virtual void stop(SoundPlayer player) = 0;
  virtual bool atEnd(SoundPlayer player) = 0;
  // Brings in the players' own code, once the window is on the screen; until
  // it is there they do what was asked as soon as it is. `ready` runs on the
  // game's thread when they are (or it is known they cannot be).
  virtual void load(std::function<void()> ready) {
    if (ready) ready();
  }
  virtual bool loaded() const { return true; }
};

// The players of the sound layer (music and voices from the start
// directory), from its module (see sound/sound_layer.h).
std::unique_ptr<MainSound> makeSoundLayer();

}  // namespace rindel::ui
