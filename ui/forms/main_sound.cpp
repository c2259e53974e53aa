#include "ui/forms/main_sound.h"

#include "sound/sound_bank.h"

namespace rindel::ui {
namespace {

class SoundBankPlayers : public MainSound {
 public:
  bool open(SoundPlayer player, const std::string& path, std::string& error) override {
    return bank_.open(player, path, error);
  }
  void rewind(SoundPlayer player) override { bank_.rewind(player); }
  void play(SoundPlayer player) override { bank_.play(player); }
  void stop(SoundPlayer player) override { bank_.stop(player); }
  bool atEnd(SoundPlayer player) override { return bank_.atEnd(player); }

 private:
  sound::SoundBank bank_;
};

}  // namespace

std::unique_ptr<MainSound> makeSoundLayer() { return std::make_unique<SoundBankPlayers>(); }

}  // namespace rindel::ui
