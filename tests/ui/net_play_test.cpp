// The desktop program in a network game: it joins a host that runs in this
// test (a session with a game of its own, as on the other computer), and
// its keys, menus and dialogs go through the network game.
#include <QAction>
#include <QLabel>
#include <QMessageBox>

#include <QFile>

#include <fstream>
#include <optional>

#include "core/match/restore.h"
#include "core/match/pause.h"
#include "net/session.h"
#include "tests/net/net_process.h"
#include "ui/forms/net_play.h"
#include "ui/forms/window_commands.h"
#include "ui/settings/settings.h"
#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

using net::Session;
using net::SessionState;

class NetPlayWindow : public ScreensTest {
 protected:
  // The other computer: its game moves on from a timer, as its program would.
  void startHost(int port) {
    host_ = std::make_unique<Session>(hostGame_);
    std::string error;
    ASSERT_TRUE(host_->host(static_cast<uint16_t>(port), error)) << error;
    QObject::connect(&hostTimer_, &QTimer::timeout, [this] {
      if (host_ == nullptr) return;
      if (host_->state() == SessionState::Connecting) {
        host_->pollStart(0);
      } else if (host_->active()) {
        host_->advance(host_->realTimeTarget());
      }
    });
    hostTimer_.start(5);
  }

  void joinThroughTheWindow(int port) {
    openVersus();
    startHost(port);
    TNetPlayForm* form = TNetPlayForm::instance();
    form->setJoin(QStringLiteral("127.0.0.1"), port);
    form->start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return host_->active(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->item(QStringLiteral("stage1"))->isEnabled(); }, 5000));
  }

  void TearDown() override {
    hostTimer_.stop();
    host_.reset();
    ScreensTest::TearDown();
  }

  static QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  Frontend quiet_;
  Game hostGame_{quiet_, "."};
  std::unique_ptr<Session> host_;
  QTimer hostTimer_;
};

TEST_F(NetPlayWindow, TheGuestsKeysMoveSideBOnBothComputersAndOnlyTheHostChoosesTheStage) {
  joinThroughTheWindow(::rindel::testing::testPort(3));

  // The guest's stage menu is disabled, and stays so when the screen syncs.
  MainForm->sync();
  for (int n = 1; n <= 15; ++n) EXPECT_FALSE(MainForm->item(QStringLiteral("stage%1").arg(n))->isEnabled()) << n;
  MainForm->stageClick(4);
  host_->chooseStage(2);
  ASSERT_TRUE(QTest::qWaitFor([this] { return game().match.roundActive && hostGame_.match.roundActive; }, 5000));
  EXPECT_EQ(game().match.stageNumber, 2);

  // A/D/S on the guest's keyboard move side B, on both computers.
  QTest::keyClick(MainForm, 'a');
  QTest::keyClick(MainForm, '4');
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return game().match.sideB.slotCursor == 1 && hostGame_.match.sideB.slotCursor == 1; }, 5000));
  EXPECT_EQ(game().match.sideA.slotCursor, 3);
  EXPECT_EQ(hostGame_.match.sideA.slotCursor, 3);

  // Leaving is an input as well: the screen closes once it took effect on both.
  MainForm->item(QStringLiteral("title1"))->trigger();
  ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->isVisible() && MenuForm->isVisible(); }, 5000));
  EXPECT_EQ(host_->state(), SessionState::Ended);
  EXPECT_EQ(game().match.roundActive, 0);
  EXPECT_EQ(hostGame_.match.roundActive, 0);
}

TEST_F(NetPlayWindow, ALostHostEndsTheRoundWithOneMessageAndTheTitleComesBack) {
  joinThroughTheWindow(::rindel::testing::testPort(4));
  host_->chooseStage(1);
  ASSERT_TRUE(QTest::qWaitFor([this] { return game().match.roundActive; }, 5000));
  hostTimer_.stop();
  host_.reset();  // the other program ends
  ASSERT_TRUE(QTest::qWaitFor([] { return MenuForm->isVisible(); }, 10000));
  // The game's one message box, which leaves the title usable; the message
  // is among the game's events too, as rindel-sim's would be.
  QStringList messages;
  for (QMessageBox* box : openMessages()) messages << box->text();
  EXPECT_EQ(messages, QStringList{QStringLiteral("通信が切れました。この対戦は勝敗なしで終わります。")});
  EXPECT_NE(screens_->stateJson().find("通信が切れました。"), std::string::npos);
  EXPECT_EQ(game().match.roundActive, 0);
  EXPECT_FALSE(MainForm->isVisible());
  // Back on its own, the program plays as before: the menu works again.
  MenuForm->two1()->click();
  EXPECT_TRUE(MainForm->item(QStringLiteral("stage1"))->isEnabled());
}

// The host's custom stage is the other computer's: played for the game at
// most, never kept. A stage the editor would refuse turns the host away; a
// good one is played, and the guest's own stage and saved progress stay.
TEST_F(NetPlayWindow, TheHostsCustomStageNeverReachesTheGuestsSettingsFile) {
  struct Case {
    const char* what;
    const char* cell;
    const char* psc;
    const char* ptm;
    bool plays;
  };
  const Case cases[] = {
      {"a hostile stage", "0", "-0000", "00", false},
      {"a stage of the host's own", "9", "1500", "95", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Progress worth keeping, written by the program itself.
    unlockTrainingStage(game(), 2);
    restoreCharacter(game(), 2);
    game().custom.grid[0] = "4";
    screens_->input([] {});
    const QString path = screens_->settings().path();
    const QByteArray before = readAll(path);
    ASSERT_TRUE(before.contains("pa11=4")) << before.toStdString();

    hostGame_.custom = CustomStage();
    hostGame_.custom.grid.fill(c.cell);
    hostGame_.custom.psc = c.psc;
    hostGame_.custom.ptm = c.ptm;
    QStringList messages;
    ModalWatch watch([&](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        messages << box->text();
        box->done(QMessageBox::Ok);
      }
    });
    const int port = ::rindel::testing::testPort(6);
    if (c.plays) {
      joinThroughTheWindow(port);
      host_->chooseStage(15);
      ASSERT_TRUE(QTest::qWaitFor(
          [this] { return game().match.stageNumber == 15 && hostGame_.match.stageNumber == 15; }, 5000));
      EXPECT_EQ(game().match.sideB.supply.slotQueue, hostGame_.match.sideB.supply.slotQueue);
      QTest::keyClick(MainForm, 's');  // inputs save whatever changed
      host_->leave();
      ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->isVisible() && MenuForm->isVisible(); }, 5000));
    } else {
      openVersus();
      startHost(port);
      TNetPlayForm* form = TNetPlayForm::instance();
      form->setJoin(QStringLiteral("127.0.0.1"), port);
      form->start();
      ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000));
      EXPECT_TRUE(messages[0].contains(QStringLiteral("custom stage is not valid"))) << messages[0].toStdString();
      EXPECT_FALSE(netGameRuns(Screen::Versus));
    }
    EXPECT_EQ(game().custom.grid[0], "4");
    EXPECT_EQ(game().custom.psc, "1500");
    EXPECT_FALSE(game().networkStage().has_value());
    screens_->input([] {});
    EXPECT_EQ(readAll(path), before);
    hostTimer_.stop();
    host_.reset();
    QTest::qWait(50);  // the network window lets go of the game
  }
}

TEST_F(NetPlayWindow, AStartAwayFromTheVersusScreenOrOnATakenPortSaysWhyAndChangesNothing) {
  startTitle();
  QStringList messages;
  ModalWatch watch([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages << box->text();
      box->done(QMessageBox::Ok);
    }
  });
  TNetPlayForm* form = TNetPlayForm::instance();
  form->setHost(::rindel::testing::testPort(5));
  form->start();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], QStringLiteral("二人で対戦の画面で、ラウンドの合間に始めてください。"));

  MenuForm->two1()->click();
  Frontend quiet;
  Game other(quiet, ".");
  Session taken(other);
  std::string error;
  ASSERT_TRUE(taken.host(static_cast<uint16_t>(::rindel::testing::testPort(5)), error)) << error;
  form->start();
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[1].contains(QStringLiteral("cannot listen on port"))) << messages[1].toStdString();
  // The menus and keys still reach this computer's game directly.
  MainForm->item(QStringLiteral("stage1"))->trigger();
  EXPECT_EQ(game().match.roundActive, 1);
  QTest::keyClick(MainForm, 'd');
  EXPECT_EQ(game().match.sideA.slotCursor, 4);
}

// A network round does not stop for a help window (the other computer plays
// on): the window says so in its caption, and loses the note when it closes.
TEST_F(NetPlayWindow, AHelpWindowLeavesANetworkRoundRunningAndSaysSo) {
  joinThroughTheWindow(::rindel::testing::testPort(2));
  host_->chooseStage(1);
  ASSERT_TRUE(QTest::qWaitFor([this] { return game().match.roundActive; }, 5000));
  QString caption;
  bool paused = true;
  {
    ModalHook hook([&](QWidget* shown) {
      caption = shown->windowTitle();
      paused = isPaused(game(), Screen::Versus);
      static_cast<QDialog*>(shown)->reject();
    });
    MainForm->item(QStringLiteral("sousashow"))->trigger();
  }
  EXPECT_FALSE(paused);
  EXPECT_TRUE(caption.startsWith(QStringLiteral("Rindel Ver1.0 - 操作表"))) << caption.toStdString();
  EXPECT_NE(caption, QStringLiteral("Rindel Ver1.0 - 操作表")) << "the window does not say the round goes on";
  EXPECT_EQ(SousaForm->windowTitle(), QStringLiteral("Rindel Ver1.0 - 操作表"));
  EXPECT_FALSE(isPaused(game(), Screen::Versus));
  // Both computers leave, so no network game outlives the test.
  MainForm->item(QStringLiteral("title1"))->trigger();
  ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->isVisible() && MenuForm->isVisible(); }, 5000));
}

// The window hosts a network game against rindel-sim on the other
// computer: keys of both sides, a result dialog both players close, and an
// end by either player. The window's recording holds all of it at its ticks,
// so rindel-sim and a fresh window each replay it to exactly its final state.
TEST_F(NetPlayWindow, TheWindowsRecordingOfAGameAgainstRindelSimReplaysEverywhere) {
  struct Case {
    const char* what;
    bool windowLeaves;        // else the other computer's player leaves
    const char* end;          // the end as this computer's recording holds it
    const char* message;      // what the window's player then reads, if anything
  };
  const Case cases[] = {
      {"the window's player leaves", true, "netend left", nullptr},
      {"the other player leaves", false, "netend peerleft", "相手が対戦をやめました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUpWithout({});  // a fresh program: nothing of the last case's replay in its events
    ::rindel::testing::TempDir dir("window-record");
    const int port = ::rindel::testing::testPort(7);
    std::string script;
    screens_->startRecording();
    screens_->recordingFinished = [&script](const std::string& s) { script = s; };
    openVersus();
    TNetPlayForm* form = TNetPlayForm::instance();
    form->setHost(port);
    form->start();

    // The other computer joins, presses side B's keys, OK 700 ms after the
    // dialog opened, and leaves once the round is long over, or stays until
    // the window's player has left.
    std::string other = "wait 500\nmode versus\nnet join 127.0.0.1:" + std::to_string(port) + "\ndialogs 700\n";
    for (const char* key : {"4", "4", "5", "6", "5"}) other += std::string("wait 400\nkey ") + key + "\n";
    other += c.windowLeaves ? "wait 60000\n" : "wait 12500\ntitle\nwait 1000\n";
    other += "print\n";
    std::ofstream(dir.file("other.txt")) << other;
    ::rindel::testing::Process sim({RINDEL_SIM_PATH, dir.file("other.txt")}, dir.path.string(), dir.file("other.out"),
                                   dir.file("other.err"));
    ASSERT_TRUE(QTest::qWaitFor([] { return netGameRuns(Screen::Versus); }, 10000));

    // The window's player presses OK at once; the dialog stays until the
    // other player has pressed it too. The watch lasts as long as this game
    // only: left on, its timer would press OK in the replay's result dialog
    // too, whenever it fires while that dialog is open, and close it before
    // the recording's own `ok`.
    std::optional<ModalWatch> watch;
    watch.emplace([](QWidget* modal) {
      if (modal != nullptr && (modal == dialogOf(Screen::Player1Won) || modal == dialogOf(Screen::Player2Won))) {
        static_cast<QDialog*>(modal)->done(QDialog::Accepted);
      }
    });
    MainForm->item(QStringLiteral("stage1"))->trigger();
    for (const char key : std::string("ads")) {
      QTest::qWait(300);
      QTest::keyClick(MainForm, key);
    }
    // The round runs out (about 10 s with no piece placed) in a result dialog.
    ASSERT_TRUE(QTest::qWaitFor([this] { return game().match.sideA.winCount + game().match.sideB.winCount == 1; },
                                20000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !screens_->navigation().modalOpen(); }, 15000));
    if (c.windowLeaves) MainForm->item(QStringLiteral("title1"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->isVisible() && MenuForm->isVisible(); }, 15000));
    watch.reset();
    ASSERT_TRUE(QTest::qWaitFor([] { return !netGameOpen(); }, 5000));  // the network window lets go of the game
    screens_->finishRecording();
    EXPECT_EQ(sim.wait(30000), 0) << ::rindel::testing::readFile(dir.file("other.err"));

    // Every input of both sides at its tick, the dialog's closing and the
    // end; nothing of this computer's own after it.
    for (const char* line : {"netstart host 2", "netstage 1", "netkey a", "netkey 4", "ok", c.end}) {
      EXPECT_NE(script.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n" << script;
    }
    const size_t start = script.find("\nnetstart "), over = script.find("\nnetend ");
    ASSERT_NE(over, std::string::npos) << script;
    EXPECT_EQ(script.substr(start, over - start).find("\nkey "), std::string::npos) << script;
    const size_t after = script.find('\n', over + 1);
    EXPECT_EQ(script.substr(after).find("\nclose"), std::string::npos) << script;

    const std::string final = finalState(script);
    ASSERT_FALSE(final.empty()) << script;
    EXPECT_NE(final.find("\"dialog\""), std::string::npos) << "a result dialog was played";
    if (c.message != nullptr) {
      EXPECT_NE(final.find(c.message), std::string::npos) << final;
    }
    const std::string simulated = simulatorOutput(script);
    EXPECT_EQ(simulated, final + "\n") << whereTheyPart(simulated, final + "\n") << script;
    const std::string replayed = replayInWindow(script);
    EXPECT_EQ(replayed, final) << whereTheyPart(replayed, final) << script;
  }
}

}  // namespace
}  // namespace rindel::ui::testing
