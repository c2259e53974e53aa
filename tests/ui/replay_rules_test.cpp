// Sessions with the computer playing, recorded in the window, replay in the
// window to exactly the state rindel-sim reaches from the same file: both
// carry out every command through the one command layer.
#include <QFileDialog>

#include "tests/ui/ui_fixture.h"

namespace rindel::ui::testing {
namespace {

class LayerReplays : public ScreensTest {
 protected:
  void advance(int64_t ms) { screens_->clock().advanceBy(ms); }
  QString settingsPath() const { return config_.path() + QStringLiteral("/rindel/rindel.ini"); }

  std::string record(const std::function<void()>& play) {
    std::string script;
    screens_->startRecording();
    screens_->recordingFinished = [&script](const std::string& s) { script = s; };
    play();
    screens_->finishRecording();
    return script;
  }

  // The recording, rindel-sim and the window's replay agree to the byte.
  void expectSameEverywhere(const std::string& script) {
    const std::string final = finalState(script);
    ASSERT_FALSE(final.empty()) << script;
    EXPECT_EQ(simulatorOutput(script), final + "\n") << script;
    EXPECT_EQ(replayInWindow(script), final) << script;
  }

  static void choose(TPlayScreen* screen, const char* item) {
    QAction* action = screen->item(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr) << item;
    action->trigger();
  }
};

TEST_F(LayerReplays, AVersusRoundWithTheComputerOnBothSides) {
  const std::string script = record([this] {
    openVersus();
    choose(MainForm, "cpuA3");
    choose(MainForm, "cpuB2");
    advance(300);
    choose(MainForm, "stage2");
    advance(45000);
  });
  ASSERT_NE(script.find("cpu A 3"), std::string::npos) << script;
  ASSERT_NE(script.find("cpu B 2"), std::string::npos) << script;
  // The computers played through a whole stage of their own.
  EXPECT_NE(finalState(script).find("\"cpu\": 3"), std::string::npos);
  EXPECT_NE(finalState(script).find("\"cpu\": 2"), std::string::npos);
  expectSameEverywhere(script);
  // The replayed screen shows who plays each side.
  for (const char* mark : {"cpuA", "cpuB"}) {
    auto* label = MainForm->clientArea()->findChild<QWidget*>(QString::fromLatin1(mark));
    ASSERT_NE(label, nullptr) << mark;
    EXPECT_FALSE(label->isHidden()) << mark;
  }
}

TEST_F(LayerReplays, ATrainingStageWithTheComputerPlaying) {
  const std::string script = record([this] {
    openTraining();
    choose(SubForm, "cpuA3");
    advance(200);
    choose(SubForm, "stage1");
    advance(30000);
  });
  ASSERT_NE(script.find("cpu A 3"), std::string::npos) << script;
  expectSameEverywhere(script);
}

TEST_F(LayerReplays, ASessionWithItsSettingsRestored) {
  QDir().mkpath(config_.path() + QStringLiteral("/rindel"));
  {
    QFile f(settingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[rindel]\nformat=1\n[progress]\nunlockedStages=2 3\ncharacter=2\n[training]\nmusic=off\n"
            "[versus]\neffects=off\n[customStage]\npa12=7\n[opponent]\nB=3\n");
  }
  SetUpWithout({});
  const std::string script = record([this] {
    openVersus();
    choose(MainForm, "stage3");
    advance(8000);  // within the person's first countdown: no result dialog
    choose(MainForm, "title1");
    advance(500);
    MenuForm->one1()->click();
    advance(300);
    choose(SubForm, "stage3");
    advance(8000);
  });
  ASSERT_NE(script.find("unlock 3"), std::string::npos) << script;
  ASSERT_NE(script.find("cpu B 3"), std::string::npos) << script;
  expectSameEverywhere(script);
}

// The replay item opens where the sessions are kept, made if need be, and
// offers the game's own recordings, not the help texts of the start folder.
TEST_F(LayerReplays, TheReplayItemStartsInTheReplaysFolder) {
  QTemporaryDir data;
  const QByteArray before = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
  screens_->replayRequested = [](const QString&) {};
  openVersus();
  QString folder, filter;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    folder = dialog->directory().absolutePath();
    filter = dialog->selectedNameFilter();
    dialog->reject();
  });
  MainForm->item(QStringLiteral("replayOpen"))->trigger();
  qputenv("XDG_DATA_HOME", before);
  EXPECT_EQ(folder, QDir(data.path()).absoluteFilePath(QStringLiteral("rindel/replays")));
  EXPECT_TRUE(filter.contains(QStringLiteral("rindel-*.txt"))) << filter.toStdString();
}

}  // namespace
}  // namespace rindel::ui::testing
