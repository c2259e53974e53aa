#include "ui/forms/main_sound.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <cstdio>

#include "sound/sound_layer.h"

namespace rindel::ui {
namespace {

// The sound layer's module, loaded once the window is on the screen
// (loadSound): until then the players remember what the game asked.
class ModulePlayers : public MainSound {
 public:
  bool open(SoundPlayer player, const std::string& path, Message& error) override {
    std::string said;
    if (layer_.open(player, path, said)) return true;
    error = {MessageId::CannotOpenSoundFile, {path, layer_.problem(player)}};
    return false;
  }
  void rewind(SoundPlayer player) override { layer_.rewind(player); }
  void play(SoundPlayer player) override { layer_.play(player); }
  void stop(SoundPlayer player) override { layer_.stop(player); }
  bool atEnd(SoundPlayer player) override { return layer_.atEnd(player); }

  void load(std::function<void()> ready) override {
    QPointer<QCoreApplication> app = QCoreApplication::instance();
    layer_.load(
        [app](std::function<void()> step) {
          if (app) QMetaObject::invokeMethod(app, std::move(step), Qt::QueuedConnection);
        },
        [ready = std::move(ready)](const std::string& problem) {
          // Said once a session; the game goes on without sound.
          static bool said = false;
          if (!problem.empty() && !said) {
            said = true;
            std::fprintf(stderr, "rindel: the game plays without sound: %s\n", problem.c_str());
          }
          if (ready) ready();
        });
  }
  bool loaded() const override { return layer_.loaded(); }

 private:
  sound::DeferredSoundLayer layer_;
};

}  // namespace

std::unique_ptr<MainSound> makeSoundLayer() { return std::make_unique<ModulePlayers>(); }

}  // namespace rindel::ui
