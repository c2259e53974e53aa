#include "sound/sound_layer.h"

#include <malloc.h>

#include <cstdio>

#include "sound/media_file.h"
#include "sound/modules.h"

namespace rindel::sound {
namespace {

// The module's table, loaded once for the process (never unloaded); a
// module that was missing is looked for again the next time.
const SoundModuleApi* loadSoundModule(std::string& problem) {
  static std::mutex guard;
  static const SoundModuleApi* api = nullptr;
  std::lock_guard<std::mutex> hold(guard);
  if (api) return api;
  std::string why;
  void* module = loadModule("librindel-sound.so", why);
  if (module) {
    using Entry = const SoundModuleApi* (*)();
    auto entry = reinterpret_cast<Entry>(moduleSymbol(module, "rindel_sound_module"));
    const SoundModuleApi* table = entry ? entry() : nullptr;
    if (table && table->version == kSoundModuleVersion) {
      api = table;
    } else {
      why = "\"librindel-sound.so\" is not this game's sound module";
    }
  }
  problem = why;
  return api;
}

}  // namespace

DeferredSoundLayer::~DeferredSoundLayer() {
  *alive_ = false;
  if (loader_.joinable()) loader_.join();
  layer_.reset();
}

void DeferredSoundLayer::load(ToGameThread toGameThread, std::function<void(const std::string&)> ready) {
  if (started_) return;
  started_ = true;
  ready_ = std::move(ready);
  std::weak_ptr<bool> alive = alive_;
  loader_ = std::thread([this, alive, toGameThread = std::move(toGameThread)] {
    std::string problem;
    const SoundModuleApi* api = loadSoundModule(problem);
    toGameThread([this, alive, api, problem] {
      if (auto living = alive.lock(); living && *living) attach(api, problem);
    });
  });
}

void DeferredSoundLayer::attach(const SoundModuleApi* api, const std::string& problem) {
  if (loader_.joinable()) loader_.join();
  if (api) layer_.reset(api->makeSoundLayer());
  problem_ = layer_ ? "" : problem.empty() ? "the sound module made no players" : problem;
  done_ = true;
  // What the game asked for meanwhile, in its order: the title's music
  // starts now.
  const std::vector<Asked> asked = std::move(asked_);
  asked_.clear();
  if (layer_) {
    for (const Asked& a : asked) {
      switch (a.step) {
        case Step::Open: {
          std::string error;
          if (!layer_->open(a.player, a.path, error)) std::fprintf(stderr, "rindel: %s\n", error.c_str());
          break;
        }
        case Step::Rewind: layer_->rewind(a.player); break;
        case Step::Play: layer_->play(a.player); break;
        case Step::Stop: layer_->stop(a.player); break;
      }
    }
  }
  // What the players took and let go while they opened their files (each
  // voice converted once to be checked, SDL's start) goes back to the
  // system rather than staying in the heap for the session.
  ::malloc_trim(0);
  if (ready_) ready_(problem_);
}

bool DeferredSoundLayer::open(SoundPlayer player, const std::string& path, std::string& error) {
  if (layer_) return layer_->open(player, path, error);
  // Refused now as the players would refuse it; a file that passes is
  // opened by them once they are there.
  std::vector<Asked> kept;
  for (Asked& a : asked_)
    if (a.player != player) kept.push_back(std::move(a));
  asked_ = std::move(kept);
  std::string& refused = refused_[static_cast<size_t>(player)];
  if (!checkMediaFile(path, error, refused)) return false;
  refused.clear();
  if (!done_) asked_.push_back({Step::Open, player, path});
  return true;
}

void DeferredSoundLayer::rewind(SoundPlayer player) {
  if (layer_) return layer_->rewind(player);
  if (!done_) asked_.push_back({Step::Rewind, player, {}});
}

void DeferredSoundLayer::play(SoundPlayer player) {
  if (layer_) return layer_->play(player);
  if (!done_) asked_.push_back({Step::Play, player, {}});
}

void DeferredSoundLayer::stop(SoundPlayer player) {
  if (layer_) return layer_->stop(player);
  if (!done_) asked_.push_back({Step::Stop, player, {}});
}

bool DeferredSoundLayer::atEnd(SoundPlayer player) { return layer_ ? layer_->atEnd(player) : false; }

const std::string& DeferredSoundLayer::problem(SoundPlayer player) const {
  return layer_ ? layer_->problem(player) : refused_[static_cast<size_t>(player)];
}

}  // namespace rindel::sound
