/*
 * Routes each call by player id to one of a fixed set of media players that share a single audio
 * output. The id is used directly as an array index, so it must lie below kSoundPlayerCount.
 */
#include "sound/sound_bank.h"

#include "sound/audio_output.h"
#include "sound/media_player.h"

namespace rindel::sound {

SoundBank::SoundBank() : SoundBank(steadyClock()) {}

// The output is made in the initializer list because each player's constructor takes a reference
// to it. The clock is passed on without a move, since every turn of the loop needs it again.
SoundBank::SoundBank(std::function<int64_t()> clockMs) : output_(std::make_unique<AudioOutput>()) {
  // Each player owns the mixer channel of its number, so one side's voice
  // never cuts off the other's.
  for (int i = 0; i < rindel::kSoundPlayerCount; ++i) players_[i] = std::make_unique<MediaPlayer>(*output_, i, clockMs);
}

SoundBank::~SoundBank() {
  // output_ is destroyed only after this body has run, so it still exists while the players shut
  // down.
  for (auto& p : players_) p.reset();  // before the mixer closes
}

MediaPlayer& SoundBank::player(rindel::SoundPlayer id) { return *players_[static_cast<int>(id)]; }

// Opening closes the player first, so after a failure the earlier file is not left playing.
bool SoundBank::open(rindel::SoundPlayer id, const std::string& path, std::string& error) {
  MediaPlayer& p = player(id);
  p.setFileName(path);
  return p.open(error);
}

void SoundBank::rewind(rindel::SoundPlayer id) { player(id).rewind(); }
void SoundBank::play(rindel::SoundPlayer id) { player(id).play(); }
void SoundBank::stop(rindel::SoundPlayer id) { player(id).stop(); }
bool SoundBank::atEnd(rindel::SoundPlayer id) { return player(id).atEnd(); }

bool SoundBank::usingDummyDriver() const { return output_->usingDummyDriver(); }
std::string SoundBank::driver() const { return output_->driver(); }
std::string SoundBank::deviceProblem() const { return output_->deviceProblem(); }
std::string SoundBank::soundFont() const { return output_->soundFont(); }

// These queries index players_ themselves because player() is not const.
bool SoundBank::isOpen(rindel::SoundPlayer id) const { return players_[static_cast<int>(id)]->isOpen(); }
bool SoundBank::isPlaying(rindel::SoundPlayer id) const { return players_[static_cast<int>(id)]->isPlaying(); }
int64_t SoundBank::positionMs(rindel::SoundPlayer id) const { return players_[static_cast<int>(id)]->positionMs(); }
int64_t SoundBank::lengthMs(rindel::SoundPlayer id) const { return players_[static_cast<int>(id)]->lengthMs(); }

}  // namespace rindel::sound
