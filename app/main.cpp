#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QDir>
#include <QTimer>
#include <QWindow>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "ui/forms/replay_files.h"
#include "ui/forms/replay_player.h"
#include "ui/forms/replay_viewer.h"
#include "ui/forms/net_play.h"
#include "app/command_line.h"
#include "app/probe.h"
#include "core/replay/recorder.h"
#include "app/stop_signals.h"
#include "core/version.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/title_form.h"
#include "ui/forms/training_form.h"
#include "ui/forms/versus_form.h"
#include "ui/forms/start_directory.h"
#include "ui/forms/window_commands.h"
#include "ui/kit/kit.h"
#include "ui/kit/language.h"
#include "ui/pictures/picture_cache.h"
#include "ui/pictures/picture_set.h"

namespace {

// Runs `step` once, just after `window` is first on the screen (its first
// expose has been painted), or after a second if it is not shown by then
// (a network game's window in front of the title).
class AfterFirstExpose : public QObject {
 public:
  AfterFirstExpose(QWindow* window, std::function<void()> step) : QObject(window), step_(std::move(step)) {
    window->installEventFilter(this);
    QTimer::singleShot(1000, this, [this] { run(); });
  }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(target)->isExposed()) {
      target->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] { run(); });
    }
    return false;
  }

 private:
  void run() {
    if (!step_) return;
    auto step = std::move(step_);
    step_ = nullptr;
    step();
  }
  std::function<void()> step_;
};

}  // namespace

int main(int argc, char** argv) {
  // --help, --version and a command line that cannot work need no display.
  if (const std::optional<int> status = rindel::app::answerWithoutDisplay(argc, argv)) return *status;
  // One heap for every thread: a render of the tune on a thread of its own
  // (when its helper program is missing) takes megabytes that a thread's own
  // arena would keep for the whole session, since only the main heap's top
  // is ever given back (malloc_trim after the render).
  mallopt(M_ARENA_MAX, 1);
  QApplication app(argc, argv);
  rindel::app::quitOnStopSignals();
  // The name labels the task-bar button and the message boxes. It is not set
  // as the display name too: the window system would then repeat it after
  // every caption, which already starts with it.
  QApplication::setApplicationName(QString::fromLatin1(rindel::kProgramName));
  rindel::ui::installGameFonts();
  // Pictures drawn for the first time are written to the cache folder once
  // the title is on the screen, not before.
  rindel::ui::picture_cache::holdWrites();
  // Japanese on a Japanese desktop, English elsewhere, unless the player chose.
  rindel::ui::setLanguage(rindel::ui::startLanguage());
  QApplication::setWindowIcon(rindel::ui::PictureSet::instance().programIcon());
  // Only the title screen's closing ends the program; a play screen or a
  // dialog closing while the title is hidden must not.
  QApplication::setQuitOnLastWindowClosed(false);

  // Started from a menu or from any folder, the game still finds its files:
  // the installed ones, or those of the source tree for a build not installed.
  QDir::setCurrent(rindel::ui::chooseStartDirectory(
      QDir::currentPath(), {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(RINDEL_MEDIA_FROM_BIN)),
                            QStringLiteral(RINDEL_SOURCE_MEDIA), QStringLiteral(RINDEL_INSTALLED_MEDIA)}));

  QCommandLineParser options;
  options.setApplicationDescription(QStringLiteral("Rindel, a puzzle game for two"));
  options.addHelpOption();
  const QCommandLineOption record(QStringLiteral("record"), QStringLiteral("Write this session as a rindel-sim script to FILE."),
                                  QStringLiteral("FILE"));
  const QCommandLineOption replay(QStringLiteral("replay"), QStringLiteral("Play the recording FILE back, then go on."),
                                  QStringLiteral("FILE"));
  const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Host a network versus game on PORT."),
                                QStringLiteral("PORT"));
  const QCommandLineOption join(QStringLiteral("join"), QStringLiteral("Join a network versus game at HOST:PORT."),
                                QStringLiteral("HOST:PORT"));
  options.addOption(record);
  options.addOption(replay);
  options.addOption(host);
  options.addOption(join);
  // Through a match server: --server HOST[:PORT] --player NAME --room create|join CODE|watch CODE
  // (not --name: the toolkit takes that for the window system).
  const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("The match server for --room."),
                                  QStringLiteral("HOST:PORT"));
  const QCommandLineOption name(QStringLiteral("player"), QStringLiteral("This player's name on the match server."),
                                QStringLiteral("NAME"));
  const QCommandLineOption room(QStringLiteral("room"),
                                QStringLiteral("create, or join CODE or watch CODE, a room on the match server."),
                                QStringLiteral("ACTION"));
  options.addOption(server);
  options.addOption(name);
  options.addOption(room);
  options.process(app);

  std::optional<QString> replayFile;
  if (options.isSet(replay)) replayFile = options.value(replay);
  const QString recordFile = options.value(record);
  bool fromCommandLine = true;

  for (;;) {
    std::vector<rindel::script::Command> commands;
    if (replayFile) {
      auto loaded = rindel::ui::loadReplay(*replayFile);
      if (auto* error = std::get_if<QString>(&loaded)) {
        // A bad recording changes nothing: from the terminal it is refused,
        // from the menu the program simply goes on.
        if (fromCommandLine) {
          std::fprintf(stderr, "rindel: %s\n", qPrintable(*error));
          return 2;
        }
        replayFile.reset();
      } else {
        commands = std::get<std::vector<rindel::script::Command>>(std::move(loaded));
      }
    }

    // A replay starts from the defaults, not from the player's saved settings.
    rindel::ui::ScreenSet screens(nullptr, !replayFile);
    std::optional<QString> nextReplay;
    screens.replayRequested = [&](const QString& path) {
      nextReplay = path;
      QCoreApplication::quit();
    };
    // Every session is kept as a script, a replay only when asked to.
    if (!replayFile || !recordFile.isEmpty()) {
      screens.startRecording();
      screens.recordingFinished = [&](const std::string& script) {
        if (!recordFile.isEmpty()) {
          QString error;
          if (!rindel::ui::writeScript(recordFile, script, error)) {
            std::fprintf(stderr, "rindel: cannot write %s: %s\n", qPrintable(recordFile), qPrintable(error));
          }
        } else {
          rindel::ui::saveSession(script);
        }
      };
    }
    std::unique_ptr<rindel::ui::ReplayPlayer> player;
    std::unique_ptr<rindel::ui::ReplayViewer> viewer;
    if (replayFile) {
      player = std::make_unique<rindel::ui::ReplayPlayer>(screens, std::move(commands));
      viewer = std::make_unique<rindel::ui::ReplayViewer>(*player);
      player->onChanged = [&viewer] {
        if (viewer) viewer->refresh();
      };
      const bool askedFor = fromCommandLine;
      player->onFinished = [&screens, &player, &viewer, askedFor] {
        // Anyone can check a replay against its file: the state it reached,
        // as the recording's own last line states it.
        if (askedFor && player->ended()) {
          std::fputs(("# final " + rindel::replay::oneLine(screens.stateJson()) + "\n").c_str(), stdout);
          std::fflush(stdout);
        }
        screens.finishRecording();
        player->returnToTitle();
        // A replay that ended says so; one stopped is gone with its window.
        if (!player->ended()) viewer->hide();
      };
      player->start();
    }
    rindel::app::installProbe();
    screens.showTitle();
    // The sound layer and SDL's controllers are loaded once the title is on
    // the screen, not before: the start links only the toolkit and the game.
    if (QWindow* window = rindel::ui::MenuForm->windowHandle()) {
      new AfterFirstExpose(window, [&screens] {
        rindel::ui::picture_cache::releaseWrites();
        screens.loadDeferred([] { rindel::app::noteSoundReady(); });
      });
    } else {
      rindel::ui::picture_cache::releaseWrites();
      screens.loadDeferred([] { rindel::app::noteSoundReady(); });
    }
    if (viewer) {
      viewer->show();
      viewer->placeBeside(rindel::ui::MenuForm);
    }
    if (!replayFile && fromCommandLine) rindel::ui::startNetPlayFromArguments(QApplication::arguments());
    const int status = QApplication::exec();
    viewer.reset();
    player.reset();
    if (!nextReplay) return status;
    replayFile = nextReplay;
    fromCommandLine = false;
  }
}
