// A session played through the real screens is recorded as a rindel-sim
// script; the simulator and the window both replay it to the very state the
// session ended in, byte for byte.
#include <QComboBox>
#include <QPushButton>

#include "tests/ui/ui_fixture.h"
#include "ui/forms/replay_files.h"
#include "ui/forms/st15_form.h"

namespace rindel::ui::testing {
namespace {

class Replays : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    screens_->clock().useManualTime();
  }

  void advance(int64_t ms) { screens_->clock().advanceBy(ms); }

  // Runs `act` inside the next modal screen's own event loop, once it is up:
  // the screen's opening does not return until `act` has closed it.
  static void whenModal(std::function<void(QWidget*)> act, int tries = 50) {
    QTimer::singleShot(0, [act = std::move(act), tries] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        act(modal);
      } else if (tries > 0) {
        whenModal(act, tries - 1);
      }
    });
  }

  static void press(QWidget* form, const char* button) {
    auto* ok = form->findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(ok, nullptr) << button;
    ok->click();
  }

  // A session with every kind of input: a help screen, the mode button,
  // a stage, keys, a round won with its dialog left open for a while, an
  // editor error put right, the music switch, and back to the title.
  std::string playSession() {
    screens_->startRecording();
    std::string script;
    screens_->recordingFinished = [&script](const std::string& s) { script = s; };
    screens_->showTitle();
    advance(600);

    whenModal([this](QWidget* modal) {
      advance(700);
      press(modal, "return1");
    });
    MenuForm->popupMenu()->findChild<QAction*>(QStringLiteral("sousashow"))->trigger();
    advance(250);
    MenuForm->two1()->click();
    advance(300);
    MainForm->item(QStringLiteral("stage1"))->trigger();
    advance(650);
    QTest::keyClick(MainForm, 'd');
    advance(120);
    QTest::keyClick(MainForm, 's');  // take
    advance(400);
    QTest::keyClick(MainForm, 'a');
    advance(90);
    QTest::keyClick(MainForm, 's');  // place
    advance(350);
    QTest::keyClick(MainForm, '6');  // player 2 moves once, then never again
    MainForm->item(QStringLiteral("boff1"))->trigger();
    // Player 2's countdown runs out: the result dialog stays open 1.5 s.
    whenModal([this](QWidget* modal) {
      advance(1500);
      press(modal, "return1");
    });
    advance(12000);

    whenModal([this](QWidget* modal) {
      auto* pa11 = modal->findChild<QComboBox*>(QStringLiteral("pa11"));
      pa11->setEditText(QStringLiteral("0"));
      advance(200);
      press(modal, "return1");  // refused: out of range
      advance(300);
      pa11->setEditText(QStringLiteral("2"));
      press(modal, "return1");
    });
    MainForm->item(QStringLiteral("st15sl"))->trigger();
    advance(100);
    MainForm->item(QStringLiteral("bon1"))->trigger();
    MainForm->item(QStringLiteral("title1"))->trigger();
    advance(800);
    screens_->finishRecording();
    return script;
  }
};

TEST_F(Replays, TheSimulatorReplaysADesktopSessionToTheSameState) {
  const std::string script = playSession();
  const std::string final = finalState(script);
  ASSERT_FALSE(final.empty()) << script;
  // The session really held what it was meant to.
  EXPECT_NE(final.find("\"Mw1Form\""), std::string::npos);
  EXPECT_NE(final.find("範囲ﾁｪｯｸｴﾗｰ."), std::string::npos);
  EXPECT_NE(final.find("\"pa11\": \"2\""), std::string::npos);

  EXPECT_EQ(simulatorOutput(script), final + "\n") << script;
}

TEST_F(Replays, TheWindowReplaysARecordingToTheSameState) {
  const std::string script = playSession();
  EXPECT_EQ(replayInWindow(script), finalState(script));
}

// A file that is not a valid script is refused naming its line, before
// anything of it is played.
TEST_F(Replays, ABrokenRecordingIsRefusedNamingItsLine) {
  const QString path = dir_.filePath(QStringLiteral("broken.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("wait 500\nmode versus\nstage 99\n");
  file.close();
  auto loaded = loadReplay(path);
  ASSERT_TRUE(std::holds_alternative<QString>(loaded));
  EXPECT_TRUE(std::get<QString>(loaded).contains(QStringLiteral("line 3"))) << std::get<QString>(loaded).toStdString();
  EXPECT_TRUE(std::holds_alternative<QString>(loadReplay(dir_.path())));
}

// The newest twenty sessions are kept under the data folder.
TEST_F(Replays, TheNewestTwentySessionsAreKept) {
  const QByteArray before = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
  for (int i = 0; i < kKeptSessions + 3; ++i) ASSERT_FALSE(saveSession("print\n").isEmpty());
  const QStringList kept = QDir(replaysFolder()).entryList({QStringLiteral("rindel-*.txt")}, QDir::Files);
  EXPECT_EQ(kept.size(), kKeptSessions);
  qputenv("XDG_DATA_HOME", before);
}

}  // namespace
}  // namespace rindel::ui::testing
