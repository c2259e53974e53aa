#pragma once
// The sound layer as the program sees it: the five media players, in a
// module of their own (librindel-sound.so, SDL's audio behind it) that the
// program loads once its window is on the screen, so starting the game
// costs none of SDL's libraries. Until the module is there the players
// remember what the game asked of them and do it as soon as it is; a file
// the game cannot play is still refused at once.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/match/frontend.h"

namespace rindel::sound {

// What the module's players offer.
class SoundLayer {
 public:
  virtual ~SoundLayer() = default;
  virtual bool open(SoundPlayer player, const std::string& path, std::string& error) = 0;
  virtual void rewind(SoundPlayer player) = 0;
  virtual void play(SoundPlayer player) = 0;
  virtual void stop(SoundPlayer player) = 0;
  virtual bool atEnd(SoundPlayer player) = 0;
  // What was wrong at the player's last open, without the file's name.
  virtual const std::string& problem(SoundPlayer player) const = 0;
};

struct SoundModuleApi {
  int version;
  SoundLayer* (*makeSoundLayer)();
};
constexpr int kSoundModuleVersion = 1;

// The players before and after the module is loaded.
class DeferredSoundLayer : public SoundLayer {
 public:
  // Hands a step to the thread the players are used on (the game's).
  using ToGameThread = std::function<void(std::function<void()>)>;
  DeferredSoundLayer() = default;
  ~DeferredSoundLayer() override;

  // Loads the module on a thread of its own and makes the players on the
  // game's thread through `toGameThread`; `ready` runs there after, with ""
  // or why the game plays without sound. Once only; later calls do nothing.
  void load(ToGameThread toGameThread, std::function<void(const std::string& problem)> ready = nullptr);
  // The players are made (or the module is known to be missing).
  bool loaded() const { return done_; }
  const std::string& problem() const { return problem_; }

  bool open(SoundPlayer player, const std::string& path, std::string& error) override;
  void rewind(SoundPlayer player) override;
  void play(SoundPlayer player) override;
  void stop(SoundPlayer player) override;
  bool atEnd(SoundPlayer player) override;
  const std::string& problem(SoundPlayer player) const override;

 private:
  enum class Step { Open, Rewind, Play, Stop };
  struct Asked {
    Step step;
    SoundPlayer player;
    std::string path;
  };
  void attach(const SoundModuleApi* api, const std::string& problem);

  std::vector<Asked> asked_;  // what the game asked for before the players were there
  std::unique_ptr<SoundLayer> layer_;
  bool started_ = false;
  bool done_ = false;
  std::string problem_;
  std::array<std::string, kSoundPlayerCount> refused_;  // each player's last refusal before the module
  std::thread loader_;
  std::function<void(const std::string&)> ready_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace rindel::sound

extern "C" const rindel::sound::SoundModuleApi* rindel_sound_module();
