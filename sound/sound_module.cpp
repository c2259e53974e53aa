// The sound module's entry: the media players over SDL's audio.
#include "sound/sound_bank.h"
#include "sound/sound_layer.h"

namespace rindel::sound {
namespace {

// Passes each SoundLayer call straight to a SoundBank that lives and dies with the layer; a loader
// gets here through the exported table, whose function makes the layer.
class BankLayer : public SoundLayer {
 public:
  bool open(SoundPlayer player, const std::string& path, std::string& error) override {
    return bank_.open(player, path, error);
  }
  void rewind(SoundPlayer player) override { bank_.rewind(player); }
  void play(SoundPlayer player) override { bank_.play(player); }
  void stop(SoundPlayer player) override { bank_.stop(player); }
  bool atEnd(SoundPlayer player) override { return bank_.atEnd(player); }
  const std::string& problem(SoundPlayer player) const override { return bank_.problem(player); }

 private:
  SoundBank bank_;
};

// The caller owns the new layer; SoundLayer's virtual destructor lets it be deleted through the
// base pointer.
SoundLayer* makeBankLayer() { return new BankLayer; }

const SoundModuleApi api{kSoundModuleVersion, makeBankLayer};

}  // namespace
}  // namespace rindel::sound

// C linkage keeps the name unmangled for lookup by string; the table is static, so it must not be
// freed.
extern "C" __attribute__((visibility("default"))) const rindel::sound::SoundModuleApi* rindel_sound_module() {
  return &rindel::sound::api;
}
