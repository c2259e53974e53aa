// The desktop program in a network game: it joins a host that runs in this
// test (a session with a game of its own, as on the other computer), and
// its keys, menus and dialogs go through the network game.
#include <QAction>
#include <QLabel>
#include <QMessageBox>

#include <QFile>

#include "core/match/restore.h"
#include "core/match/pause.h"
#include "net/session.h"
#include "tests/net/net_process.h"
#include "ui/forms/net_play.h"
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
  ASSERT_TRUE(QTest::qWaitFor([this] { return isSet(game().match.roundActive) && isSet(hostGame_.match.roundActive); },
                              5000));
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
  ASSERT_TRUE(QTest::qWaitFor([this] { return isSet(game().match.roundActive); }, 5000));
  QStringList messages;
  ModalWatch watch([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages << box->text();
      box->done(QMessageBox::Ok);
    }
  });
  hostTimer_.stop();
  host_.reset();  // the other program ends
  ASSERT_TRUE(QTest::qWaitFor([] { return MenuForm->isVisible(); }, 10000));
  EXPECT_EQ(messages, QStringList{QStringLiteral("通信が切れました。この対戦は勝敗なしで終わります。")});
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
      EXPECT_FALSE(netGameRuns(FormId::MainForm));
    }
    EXPECT_EQ(game().custom.grid[0], "4");
    EXPECT_EQ(game().custom.psc, "1500");
    EXPECT_FALSE(game().networkStage.has_value());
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
  ASSERT_TRUE(QTest::qWaitFor([this] { return isSet(game().match.roundActive); }, 5000));
  QString caption;
  bool paused = true;
  {
    ModalHook hook([&](QWidget* shown) {
      caption = shown->windowTitle();
      paused = isPaused(game(), FormId::MainForm);
      static_cast<QDialog*>(shown)->reject();
    });
    MainForm->item(QStringLiteral("sousashow"))->trigger();
  }
  EXPECT_FALSE(paused);
  EXPECT_TRUE(caption.startsWith(QStringLiteral("Rindel Ver1.0 - 操作表"))) << caption.toStdString();
  EXPECT_NE(caption, QStringLiteral("Rindel Ver1.0 - 操作表")) << "the window does not say the round goes on";
  EXPECT_EQ(SousaForm->windowTitle(), QStringLiteral("Rindel Ver1.0 - 操作表"));
  EXPECT_FALSE(isPaused(game(), FormId::MainForm));
  // Both computers leave, so no network game outlives the test.
  MainForm->item(QStringLiteral("title1"))->trigger();
  ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->isVisible() && MenuForm->isVisible(); }, 5000));
}

}  // namespace
}  // namespace rindel::ui::testing
