#include "ui/forms/main_sound.h"

#include <filesystem>

#if __has_include("sound/sound_bank.h")
#include "sound/sound_bank.h"
#define RINDEL_HAVE_SOUND_BANK 1
#endif

namespace rindel::ui {
namespace {

#ifdef RINDEL_HAVE_SOUND_BANK
class SoundBankPlayers : public MainSound {
 public:
  bool open(PlayerId player, const std::string& path, std::string& error) override {
    return bank_.open(player, path, error);
  }
  void rewind(PlayerId player) override { bank_.rewind(player); }
  void play(PlayerId player) override { bank_.play(player); }
  void stop(PlayerId player) override { bank_.stop(player); }
  bool atEnd(PlayerId player) override { return bank_.atEnd(player); }

 private:
  sound::SoundBank bank_;
};
#else
// Without the sound layer the game still runs, silently; a file that is not
// there is still reported, so the start-up step behaves the same.
class SilentPlayers : public MainSound {
 public:
  bool open(PlayerId, const std::string& path, std::string& error) override {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return true;
    error = "Cannot open " + path;
    return false;
  }
  void rewind(PlayerId) override {}
  void play(PlayerId) override {}
  void stop(PlayerId) override {}
  bool atEnd(PlayerId) override { return false; }
};
#endif

}  // namespace

std::unique_ptr<MainSound> makeSoundLayer() {
#ifdef RINDEL_HAVE_SOUND_BANK
  return std::make_unique<SoundBankPlayers>();
#else
  return std::make_unique<SilentPlayers>();
#endif
}

}  // namespace rindel::ui
