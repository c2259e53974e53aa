// The network window through a match server: a real rindel-server process
// on 127.0.0.1; the window creates a room and shows its code large, a
// player in this test joins by the code, and the room's owner chooses the
// stage for both.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "net/session.h"
#include "tests/net/net_process.h"
#include "ui/forms/net_play.h"
#include "ui/forms/screen_set.h"
#include "ui/settings/settings.h"
#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

using net::Session;
using net::SessionState;

// Three parties take part: the server process, the window's own game as side A, and a guest
// session in this test as side B. The guest has no thread of its own; it moves only while a
// `qWaitFor` runs the event loop, so each step is awaited rather than checked at once.
TEST_F(ScreensTest, TheWindowCreatesARoomShowsItsCodeAndTheGuestByCodeGetsTheOwnersStage) {
  ::rindel::testing::TempDir dir("ui-server");
  const int port = ::rindel::testing::testPort(7);
  ::rindel::testing::Process server({RINDEL_SERVER_PATH, "--port", std::to_string(port), "--db", dir.file("s.db")},
                                    dir.path.string(), dir.file("server.log"), dir.file("server.err"));
  // The process runs before it listens, so its log is polled; a room asked for earlier could find
  // nobody at the port.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ::rindel::testing::readFile(dir.file("server.log")).find("listening") != std::string::npos; }, 10000));
  openVersus();
  TNetPlayForm* form = TNetPlayForm::instance();
  // The server's controls come after the direct host and join, which stay.
  const QStringList order = {QStringLiteral("start"), QStringLiteral("server"), QStringLiteral("createRoom"),
                             QStringLiteral("joinRoom"), QStringLiteral("watchRoom"), QStringLiteral("ladder")};
  // Starting at -1 lets the first control lie at 0. Equal heights pass too, so neighbours may
  // share a row.
  int previousY = -1;
  form->show();
  for (const QString& name : order) {
    QWidget* w = form->findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name.toStdString();
    EXPECT_GE(w->mapTo(form, QPoint()).y(), previousY) << name.toStdString();
    previousY = w->mapTo(form, QPoint()).y();
  }
  EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("createRoom"))->text(), QStringLiteral("部屋を作る"));
  form->findChild<QLineEdit*>(QStringLiteral("server"))->setText(QStringLiteral("127.0.0.1:%1").arg(port));
  form->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("アリス"));
  form->findChild<QPushButton*>(QStringLiteral("createRoom"))->click();
  auto* code = form->findChild<QLabel*>(QStringLiteral("roomCode"));
  // The guest joins with this very text, so the label must be both visible and filled with its six
  // characters.
  ASSERT_TRUE(QTest::qWaitFor([&] { return code->isVisible() && code->text().size() == 6; }, 10000));
  EXPECT_EQ(ScreenSet::instance()->settings().serverAddress(), QStringLiteral("127.0.0.1:%1").arg(port));
  EXPECT_EQ(ScreenSet::instance()->settings().serverName(), QStringLiteral("アリス"));

  // The other player, here: joins by the code, as side B.
  Frontend quiet;
  // A second game apart from `game()`: whatever the window does can show up here only by way of
  // the session.
  Game other(quiet, ".");
  Session guest(other);
  std::string error;
  ASSERT_TRUE(guest.viaServer("127.0.0.1", static_cast<uint16_t>(port), net::Message::RoomAction::Join,
                              code->text().toStdString(), "bob", error))
      << error;
  QTimer pump;
  // Start-up is polled until the session is active, then the game is advanced to the session's
  // real-time target; an ended session is left alone.
  QObject::connect(&pump, &QTimer::timeout, [&] {
    if (guest.state() == SessionState::Connecting) {
      guest.pollStart(0);
    } else if (guest.active()) {
      guest.advance(guest.realTimeTarget());
    }
  });
  pump.start(5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return guest.active(); }, 10000));
  // `guest.active()` speaks for the guest's end only; the owner's menu is awaited separately.
  ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->item(QStringLiteral("stage1"))->isEnabled(); }, 5000));
  MainForm->stageClick(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.match.roundActive && game().match.roundActive; }, 5000));
  EXPECT_EQ(other.match.stageNumber, 3);
  QTest::keyClick(MainForm, 'd');
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.match.sideA.slotCursor == 4; }, 5000));

  QStringList messages;
  // Set before the title is asked for, so that a message box is closed and its text kept instead
  // of holding up the test.
  ModalWatch watch([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages << box->text();
      box->done(QMessageBox::Ok);
    }
  });
  MainForm->item(QStringLiteral("title1"))->trigger();
  // The pump must still run here, or the guest would never notice the end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return guest.state() == SessionState::Ended && MenuForm->isVisible(); }, 5000));
  pump.stop();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
  form->hide();
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(5000), 0);
}

}  // namespace
}  // namespace rindel::ui::testing
