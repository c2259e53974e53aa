#pragma once
#include <QApplication>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/shell/shell.h"
#include "ui/forms/help_screens.h"
#include "ui/forms/main_sound.h"
#include "sim/simulator.h"
#include "ui/forms/modal_hook.h"
#include "ui/forms/replay_player.h"
#include "ui/forms/result_dialogs.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/title_form.h"
#include "ui/forms/training_form.h"
#include "ui/forms/versus_form.h"
#include "ui/kit/scaling.h"
#include "ui/pictures/picture_set.h"
#include "tests/ui/virtual_time.h"

namespace rindel::ui::testing {

// Players that only note what the game asked of them. A file opens when it
// exists, as with the real players, and a missing one is refused in their words.
class NotedSound : public MainSound {
 public:
  bool open(SoundPlayer player, const std::string& path, Message& error) override {
    calls.push_back(std::string("open ") + playerName(player) + " " + baseName(path));
    if (QFile::exists(QString::fromStdString(path))) return true;
    error = {MessageId::CannotOpenSoundFile, {path, "the file does not exist"}};
    return false;
  }
  void rewind(SoundPlayer player) override { calls.push_back(std::string("rewind ") + playerName(player)); }
  void play(SoundPlayer player) override { calls.push_back(std::string("play ") + playerName(player)); }
  void stop(SoundPlayer player) override { calls.push_back(std::string("stop ") + playerName(player)); }
  bool atEnd(SoundPlayer player) override { return atEndOf ? atEndOf(player) : false; }
  std::vector<std::string> calls;
  std::function<bool(SoundPlayer)> atEndOf;  // whether a player has played through (never, unset)
};

// The message boxes open at the moment.
inline std::vector<QMessageBox*> openMessages() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) boxes.push_back(box);
  }
  return boxes;
}

// Watches the modal screens from a timer of its own, which keeps firing
// while a handler waits inside a dialog. Real time only: a test that needs
// the game to move inside a dialog uses ModalHook and moves the clock there.
// A watch acts on whatever dialog is open when its timer fires, so it must
// end before a replay: a replay's dialog is open only for a moment, and a
// watch firing in it now and then would close it ahead of the recording.
class ModalWatch {
 public:
  explicit ModalWatch(std::function<void(QWidget*)> onModal, int intervalMs = 20) : onModal_(std::move(onModal)) {
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { onModal_(QApplication::activeModalWidget()); });
    timer_.start();
    ++watching();
  }
  ~ModalWatch() { --watching(); }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

  // How many watches are on now.
  static int& watching() {
    static int count = 0;
    return count;
  }

 private:
  std::function<void(QWidget*)> onModal_;
  QTimer timer_;
};

constexpr const char* kStartFiles[] = {"Velmo.mid", "TOVA1.wav", "LIRRA1.wav", "TOVA2.wav", "TOVA3.wav",
                                       "LIRRA2.wav", "LIRRA3.wav", "Velmo.txt"};

// A whole program in a start directory of its own, holding every file the
// start-up step needs (unless told otherwise). The program's end is noted
// instead of quitting the test.
class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpWithout({}); }
  // The free area of the screen the program runs on; a desktop large enough
  // for every size unless a test stands in another.
  void useScreen(QSize area) {
    screen_ = area;
    setScreenAreaForTesting(area);
  }

  // `keepSettings` false: the program a replay runs in, which neither reads
  // nor writes the player's saved settings.
  void SetUpWithout(const std::vector<std::string>& missing, bool keepSettings = true) {
    time_.reset();
    screens_.reset();
    ASSERT_TRUE(dir_.isValid());
    for (const char* name : kStartFiles) {
      if (std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
      writeFile(name, name == std::string("Velmo.txt") ? "遊び方\n" : "data");
    }
    // Each test keeps its settings in a folder of its own; a second start
    // within a test finds what the first one kept.
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    auto sound = std::make_unique<NotedSound>();
    sound_ = sound.get();
    setScreenAreaForTesting(screen_);
    screens_ = std::make_unique<ScreenSet>(std::move(sound), keepSettings);
    // Time moves only when the test says so.
    screens_->clock().useManualTime();
    time_ = std::make_unique<VirtualTime>(*screens_);
    // The start directory was taken now; later moves do not change it.
    QDir::setCurrent(before);
    screens_->endProgram = [this] { ++ended_; };
  }

  void TearDown() override {
    for (QMessageBox* box : openMessages()) box->done(QMessageBox::Ok);
    time_.reset();
    screens_.reset();
    setScreenAreaForTesting(QSize());
  }

  void writeFile(const char* name, const char* text) {
    QFile f(dir_.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

  Game& game() { return screens_->game(); }

  // The state a recording ends with: what follows its "# final ".
  static std::string finalState(const std::string& script) {
    const std::string marker = "# final ";
    const size_t at = script.rfind(marker);
    if (at == std::string::npos) return {};
    return script.substr(at + marker.size(), script.find('\n', at) - at - marker.size());
  }
  // What rindel-sim prints for a script; a script it refuses fails the test.
  static std::string simulatorOutput(const std::string& script) {
    sim::Simulator simulator(".");
    std::istringstream in(script);
    std::ostringstream out, err;
    EXPECT_EQ(simulator.run(in, out, err), 0) << err.str() << script;
    return out.str();
  }
  // Where two states part, for a failure message: a little of each around
  // the first character that differs (a state's events come last in it).
  static std::string whereTheyPart(const std::string& got, const std::string& want) {
    const size_t n = std::min(got.size(), want.size());
    size_t at = 0;
    while (at < n && got[at] == want[at]) ++at;
    if (at == n && got.size() == want.size()) return "the same";
    const size_t from = at > 300 ? at - 300 : 0;
    return "they part at character " + std::to_string(at) + ":\n  got:  ..." + got.substr(from, at - from + 300) +
           "\n  want: ..." + want.substr(from, at - from + 300) + "\n";
  }
  // A fresh program as `rindel --replay` starts it: without the saved
  // settings, which a session played before in this test may have changed
  // (its recording starts with the ones it found instead).
  void SetUpForReplay() { SetUpWithout({}, false); }
  // Plays a recording back in a fresh program, as `rindel --replay` does,
  // and gives the state it ends in.
  std::string replayInWindow(const std::string& script) {
    auto parsed = script::parseScript(script);
    if (!std::holds_alternative<std::vector<script::Command>>(parsed)) {
      ADD_FAILURE() << "not a valid script:\n" << script;
      return {};
    }
    if (ModalWatch::watching() > 0)
      ADD_FAILURE() << "a ModalWatch is still on: it would press OK in the replay's dialogs too";
    SetUpForReplay();
    ReplayPlayer player(*screens_, std::get<std::vector<script::Command>>(parsed));
    QEventLoop loop;
    player.onFinished = [&loop] { loop.quit(); };
    screens_->showTitle();
    player.start();
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);  // a safety net, never reached
    loop.exec();
    EXPECT_TRUE(player.finished());
    return screens_->stateJson();
  }
  VirtualTime& time() { return *time_; }

  // The title screen shown and its start-up step done.
  void startTitle() {
    screens_->showTitle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MenuForm));
    ASSERT_TRUE(time().advanceUntil([] { return MenuForm->one1()->isEnabled(); }, 3000));
  }

  // The versus screen in front, as the mode button leaves it.
  void openVersus() {
    startTitle();
    MenuForm->two1()->click();
    ASSERT_TRUE(MainForm->isVisible());
    QApplication::setActiveWindow(MainForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
  }
  void openTraining() {
    startTitle();
    MenuForm->one1()->click();
    ASSERT_TRUE(SubForm->isVisible());
    QApplication::setActiveWindow(SubForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(SubForm));
  }

  template <typename T = QWidget>
  static T* child(QWidget* form, const char* name) {
    T* w = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static QString caption(QWidget* form, const char* name) {
    GameLabel* l = child<GameLabel>(form, name);
    return l != nullptr ? l->caption() : QString();
  }

  // The client area below the menu bar as the player sees it.
  static QImage shot(TPlayScreen* form) {
    return form->clientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // A picture of the set as it looks drawn over a background.
  static QImage over(const QImage& background, Pic pic) {
    QImage image = background.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, PictureSet::instance().picture(pic));
    return image;
  }
  static QImage solid(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
  }
  static QImage picture(Pic pic) { return over(solid(QSize(32, 24), Qt::black), pic); }

  QTemporaryDir dir_;
  QTemporaryDir config_;
  NotedSound* sound_ = nullptr;
  std::unique_ptr<ScreenSet> screens_;
  std::unique_ptr<VirtualTime> time_;
  int ended_ = 0;
  QSize screen_{3840, 2100};
};

}  // namespace rindel::ui::testing
