/*
 * Runs a versus round between two computers, from the window where the player hosts, joins or asks
 * a server for a room to the return to normal play. The window checks its input, makes the single
 * NetGame kept by current(), opens its session and starts a 10 ms timer. Each tick moves the
 * handshake on until begin() ties the session to the command layer and the clock; after that ticks
 * advance the game, and finish() or fail() ends it. While it runs, the netTakes functions send
 * keys, stage choices and leaving through the command layer instead of the local game. Objects are
 * deleted from a later turn of the event loop, because the end is noticed inside calls they are
 * still making.
 */
#include "ui/forms/net_play.h"

#include "ui/forms/replay_files.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <memory>
#include <vector>

#include "net/ladder_query.h"
#include "net/session.h"
#include "net/session_round.h"
#include "ui/settings/settings.h"
#include "ui/forms/desktop_frontend.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/title_form.h"
#include "ui/forms/versus_form.h"
#include "ui/forms/window_front.h"
#include "ui/kit/kit.h"
#include "ui/kit/scaling.h"

namespace rindel::ui {
namespace {

using net::Session;
using net::SessionState;

// The network game that runs now: its session, the timer that moves the
// game on as both sides' inputs come in, and the "通信待ち" sign.
class NetGame : public QObject {
 public:
  // `host`: this computer chooses the stage (the host, or a room's owner).
  NetGame(Game& game, bool host) : session(game), host_(host) {
    // The session's callbacks are set here, before host, join or viaServer is called on it, so
    // nothing it reports from then on is lost.
    session.report = [](const std::string& text) { qWarning("rindel: %s", text.c_str()); };
    // The session may call this from deep inside its own work, so finish waits for the next turn
    // of the event loop. The timer is tied to this object and is dropped if the object is deleted
    // first.
    session.onLeave = [this] { QTimer::singleShot(0, this, [this] { finish(); }); };
    // Two games that parted are kept with the other sessions, as a script
    // that replays this computer's game up to that moment.
    session.saveSession = [](const net::DesyncReport& report) {
      // An empty path means there is no saved file to name, so nothing is logged.
      const QString path = saveSession(report.replay);
      if (!path.isEmpty()) qWarning("rindel: the game that went out of step is kept in %s", qUtf8Printable(path));
    };
    // The empty function marks this as the regular tick. pump tells it apart by that from the
    // calls made by an open result dialog, which pass a stop condition.
    connect(&timer_, &QTimer::timeout, this, [this] { pump(nullptr); });
    // Both sides' inputs reach the session's recording at their ticks.
    session.record = [](int64_t ms, const std::string& line) {
      if (ScreenSet* screens = ScreenSet::instance()) screens->recorder().note(ms, line);
    };
  }
  // The command layer holds a pointer to round, which dies with this object, so the link has to be
  // cut whichever way the game goes away.
  ~NetGame() override { detach(); }

  Session session;
  // Built on session and therefore declared after it: members are made in order of declaration and
  // destroyed in reverse, so round doesn't outlive what it refers to.
  net::SessionRound round{session};  // the session as the command layer sees it

  // The command layer sends the keys, stage and leaving to this session
  // and applies a network round's rules while it runs.
  void detach() {
    ScreenSet* screens = ScreenSet::instance();
    // Cuts the link only if it still points at this game's round. That lets finish and the
    // destructor both call it, the second call doing nothing, and leaves another game's link
    // alone.
    if (screens != nullptr && screens->commands().network() == &round) screens->commands().attach(nullptr);
  }
  bool host() const { return host_; }
  // False during the handshake and again once the session has ended, even though the object still
  // exists then. The forms take their cue from this and go back to local handling.
  bool running() const { return running_ && session.active(); }

  void startPolling() {
    timer_.start(10);
  }

  // One step: the handshake, or the game as far as the peer allows.
  void pump(const std::function<bool()>& stop) {
    ScreenSet* screens = ScreenSet::instance();
    if (screens == nullptr) return;
    // Handshake part. It returns in any case, so the game's first step comes with the tick after
    // the one that connected.
    if (!running_) {
      const SessionState state = session.pollStart(0);
      // The room's code comes from the server some time after the request. codeShown_ makes sure
      // it is put up once and not at each tick that follows.
      if (!session.room().empty() && !codeShown_) {
        codeShown_ = true;
        TNetPlayForm::instance()->showRoomCode(QString::fromStdString(session.room()));
      }
      if (state == SessionState::Connected) begin(*screens);
      if (state == SessionState::Failed) fail();
      return;
    }
    // The session can end some time before finish has run; ticks in between must not move the
    // game.
    if (!session.active()) return;
    // While a result dialog is open only its own wait moves the game on, so
    // that it stops at the tick the dialog closes, as on the other computer.
    if (!stop && session.resultDialogOpen()) return;
    // Goes as far as real time asks for, and no further than the session allows; with a stop
    // condition it can end earlier, at the tick where the result dialog closes.
    session.advance(session.realTimeTarget(), stop);
    // The ceiling follows the tick just reached, so the local clock cannot run ahead of what both
    // sides have agreed on.
    screens->clock().setCeiling(screens->game().scheduler().now());
    screens->syncScreen(Screen::Versus);
    // The sign exists only if the versus window did when the game began, and the pointer turns
    // null by itself if that window deletes it.
    if (waiting_ != nullptr) {
      // Placed again at each tick where it shows, so it follows a change of the window's scale.
      if (session.waitingShown() && MainForm.built()) placeWaitingSign(waiting_, MainForm->scale());
      waiting_->setVisible(session.waitingShown());
    }
    // Covers a session that ended during this step. onLeave may have asked for finish as well;
    // finished_ lets only the first of the two through.
    if (!session.active()) QTimer::singleShot(0, this, [this] { finish(); });
  }

  void begin(ScreenSet& screens) {
    // Set first, because the stage locks and the checks in runningGame go by it.
    running_ = true;
    screens.commands().attach(&round);
    // From now on the game's clock moves only with the network game.
    screens.clock().setCeiling(screens.game().scheduler().now());
    session.followRealTime();
    if (MainForm != nullptr) {
      // The sign belongs to the versus window's client area and is made hidden; pump shows it when
      // the session is waiting.
      waiting_ = makeWaitingSign(MainForm->clientArea());
      if (!host_) disableStageItems();
      screens.syncScreen(Screen::Versus);
    }
    // Watching is asked first, since a watcher is not the host either and would otherwise be told
    // to wait for the host's choice.
    TNetPlayForm::instance()->showStatus(
        session.watching() ? QCoreApplication::translate("TNetPlayForm", "観戦しています。")
        : host_            ? QCoreApplication::translate("TNetPlayForm", "接続しました。ステージを選ぶと対戦が始まります。")
                           : QCoreApplication::translate("TNetPlayForm", "接続しました。ホストがステージを選ぶと対戦が始まります。"));
  }

  // The guest's stage menu stays disabled whatever the screen's menus say.
  void disableStageItems() {
    // Someone who watches is not the host and gets the same locks. A menu without one of the
    // fifteen items is accepted and that number passed over.
    for (int n = 1; n <= 15; ++n) {
      QAction* item = MainForm->item(QStringLiteral("stage%1").arg(n));
      if (item == nullptr) continue;
      item->setEnabled(false);
      // Other code may enable the item again, so its changed signal is answered by disabling it.
      // That emits the signal once more, but by then the item is disabled and the exchange ends.
      // The connections are kept for finish to remove.
      stageLocks_.push_back(connect(item, &QAction::changed, this, [this, item] {
        if (running() && item->isEnabled()) item->setEnabled(false);
      }));
    }
  }

  void fail() {
    // Stopped before anything is shown, so that no further tick can poll the failed session and
    // report it again.
    timer_.stop();
    const QString why = QString::fromStdString(session.message());
    TNetPlayForm::instance()->showStatus(QCoreApplication::translate("TNetPlayForm", "接続できませんでした: %1").arg(why));
    showGameMessage(QCoreApplication::translate("TNetPlayForm", "ネット対戦を始められませんでした。\n%1").arg(why));
    // This runs inside pump, called by the object's own timer. Deleting the object here would pull
    // the timer and session from under the running call, so it waits for the next turn.
    QTimer::singleShot(0, [] { endNetGame(); });
  }

  // The game ended by itself or by a player leaving: one message, then
  // both players are back at the title.
  void finish() {
    // finish can be queued more than once, by onLeave and by pump; the later calls return here.
    if (finished_) return;
    finished_ = true;
    timer_.stop();
    // Cut loose before networkGameEnded and the stage menus' release, so that commands from here
    // on go to the local game again.
    detach();
    for (const auto& c : stageLocks_) disconnect(c);
    // Deleting is fine without a sign as well, since the pointer is null then.
    delete waiting_;
    ScreenSet* screens = ScreenSet::instance();
    if (screens == nullptr) return;
    // Lifts what begin set up: the clock goes on by itself from the game's current time.
    screens->clock().resumeFromGameTime();
    QString text;
    switch (session.state()) {
      case SessionState::Lost: text = QCoreApplication::translate("TNetPlayForm", "通信が切れました。この対戦は勝敗なしで終わります。"); break;
      case SessionState::Desync: {
        // Through a server, the server's own game names the side that parted.
        const std::string& said = session.message();
        // The server's message starts with kVoidText, and what follows names the side that parted;
        // only that rest is added to the translated text. The length is checked first, because
        // substr throws when it starts beyond the end.
        const size_t lead = std::string(net::kVoidText).size();
        text = session.throughServer() && said.size() >= lead
                   ? QCoreApplication::translate("TNetPlayForm", "サーバーの対戦と状態が食い違ったため、この対戦は無効です。食い違った側:") +
                         QString::fromStdString(said.substr(lead))
                   : QCoreApplication::translate("TNetPlayForm", "二台の対戦の状態が食い違いました。この対戦を中止します。");
        break;
      }
      // kFaultText means the wrong input arrived here. Any other message in this state means the
      // other computer turned down ours.
      case SessionState::Fault:
        text = session.message() == net::kFaultText
                   ? QCoreApplication::translate("TNetPlayForm", "相手から正しくない入力が届きました。この対戦を中止します。")
                   : QCoreApplication::translate("TNetPlayForm", "相手のコンピュータがこちらの入力を受け付けませんでした。この対戦を中止します。");
        break;
      default:
        // With an empty message text stays empty, and the status line below says just that the
        // game has ended.
        if (!session.message().empty()) text = QCoreApplication::translate("TNetPlayForm", "相手が対戦をやめました。");
        break;
    }
    TNetPlayForm::instance()->showStatus(text.isEmpty() ? QCoreApplication::translate("TNetPlayForm", "対戦を終えました。") : text);
    // As in rindel-sim and the game's replay: the end and its message reach
    // the events, and the versus screen closes with no `close` of its own.
    screens->commands().networkGameEnded(session.message());
    // Comes after networkGameEnded, so that the windows are matched to the state the command layer
    // has left.
    screens->syncScreens();
    // finish itself runs as a method of the object to be deleted, so the deletion is left to the
    // next turn of the event loop.
    QTimer::singleShot(0, [] { endNetGame(); });
  }

  static void endNetGame();

 private:
  bool host_;
  // Set by begin and not taken back at the end; running() also asks the session, which is what
  // makes it false then.
  bool running_ = false;
  bool finished_ = false;
  bool codeShown_ = false;
  QTimer timer_;
  // Guarded, because the versus window is the sign's parent and may delete it before this object
  // goes.
  QPointer<QLabel> waiting_;
  std::vector<QMetaObject::Connection> stageLocks_;
};

// The one owner of the network game; null means there is none. The value lives in a function, so
// it is made at first use. A reset destroys the session with it.
std::unique_ptr<NetGame>& current() {
  static std::unique_ptr<NetGame> game;
  return game;
}

// Defined down here because it needs current(), which in turn needs the finished class.
void NetGame::endNetGame() { current().reset(); }

// Gives the game only for the versus screen and only after the handshake, so keys on other
// screens, or before the connection stands, stay with the local program.
NetGame* runningGame(Screen screen) {
  NetGame* g = current().get();
  return screen == Screen::Versus && g != nullptr && g->running() ? g : nullptr;
}

// This computer's IPv4 addresses, for the other player to type in. Asked
// of the system directly: the network module of the toolkit would be
// loaded for this list alone.
QString localAddresses() {
  QStringList list;
  ifaddrs* all = nullptr;
  // On failure the list is empty and the window simply shows no address.
  if (::getifaddrs(&all) != 0) return {};
  for (const ifaddrs* a = all; a != nullptr; a = a->ifa_next) {
    // An interface can come without an address, so that is tested before the family is read.
    // Interfaces that are down and addresses other than IPv4 are left out; the loopback address is
    // not filtered.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_UP) == 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    // An address that appears on more than one entry is listed once.
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr && !list.contains(QLatin1String(text)))
      list << QString::fromLatin1(text);
  }
  ::freeifaddrs(all);
  return list.join(QStringLiteral(", "));
}

// The command layer sends these to the session, after the rules of a
// network round; they are not recorded as this computer's own inputs.
bool netTakes(Screen screen, const std::string& line) {
  // The result tells the caller who has the input: true means it was taken and must not be handled
  // locally too, false means the local game goes on as usual.
  if (runningGame(screen) == nullptr) return false;
  if (ScreenSet* screens = ScreenSet::instance()) screens->commands().run(line);
  return true;
}

// One network game at a time, started on the versus screen between rounds;
// otherwise the player is told why and nothing starts.
bool mayStartGame(ScreenSet* screens) {
  // A game still in its handshake counts as well, so a second press of a start button cannot
  // replace the one that is connecting.
  if (current() != nullptr) {
    showGameMessage(QCoreApplication::translate("TNetPlayForm", "ネット対戦はもう始まっています。"));
    return false;
  }
  // The order matters: screens is tested before its game is read, and built() before the versus
  // window is used.
  if (screens == nullptr || !MainForm.built() || !MainForm->isVisible() ||
      isSet(screens->game().match.roundActive)) {
    showGameMessage(QCoreApplication::translate("TNetPlayForm", "二人で対戦の画面で、ラウンドの合間に始めてください。"));
    return false;
  }
  return true;
}

}  // namespace

QLabel* makeWaitingSign(QWidget* clientArea) {
  auto* sign = new QLabel(QCoreApplication::translate("TMainForm", "通信待ち"), clientArea);
  sign->setObjectName(QStringLiteral("netWaiting"));
  sign->setAlignment(Qt::AlignCenter);
  // A label has no background of its own by default; this fills it with black so that the boards
  // do not show through the text.
  sign->setAutoFillBackground(true);
  QPalette palette = sign->palette();
  palette.setColor(QPalette::Window, qcolor(Color::Black));
  palette.setColor(QPalette::WindowText, qcolor(Color::Yellow));
  sign->setPalette(palette);
  // Takes its first size from the client area's scale; later changes of scale are handled by pump.
  placeWaitingSign(sign, scaleOf(clientArea));
  sign->hide();
  return sign;
}

void placeWaitingSign(QLabel* sign, qreal scale) {
  // Across both boards and the middle panel, at the height of the faces.
  const QRect at = scaledRect(QRect(16, 160, 624, 56), scale);
  // pump calls this every 10 ms while the sign shows, so geometry and font are set only when they
  // differ, which spares needless layout and repainting.
  if (sign->geometry() != at) sign->setGeometry(at);
  // The font grows with the window: 32 pixels at scale 1, 48 at scale 1.5.
  const QFont font = gameFont(qRound(32 * scale), true);
  if (sign->font() != font) sign->setFont(font);
}

// Written as a command line, so the letter d becomes "key d".
bool netTakesKey(Screen screen, char key) { return netTakes(screen, "key " + std::string(1, key)); }

bool netGameRuns(Screen screen) { return runningGame(screen) != nullptr; }

// True from the moment a game is made, the handshake included, where netGameRuns is true only once
// both sides are connected.
bool netGameOpen() { return current() != nullptr; }

bool netTakesStage(Screen screen, int n) { return netTakes(screen, "stage " + std::to_string(n)); }

// Leaving is an input too: both computers leave at the same tick.
bool netTakesLeave(Screen screen) { return netTakes(screen, "title"); }

// Shows the dialog and returns only when both sides are done with it, while the game is moved on
// from here. False means no network game runs, or there is no dialog, and the caller has to show
// it itself.
bool netShowsResultDialog(QDialog* dialog) {
  NetGame* g = runningGame(Screen::Versus);
  if (g == nullptr || dialog == nullptr) return false;
  Session& s = g->session;
  // Has to come before the loop: while the session counts the dialog as open, the regular timer's
  // pump returns early and only the timer below moves the game.
  s.resultDialogOpened();
  // The dialog closes when both players have pressed OK (or after 10 s):
  // pressing it here keeps it open until the other player has too.
  QEventLoop loop;
  QTimer timer;
  // Also true when the session ends, so a lost connection cannot leave the player shut in the
  // loop.
  const auto closed = [&s] { return !s.active() || !s.resultDialogOpen(); };
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    // Passes the condition on, so that the session can stop at the very tick the dialog closes and
    // not some ticks later.
    g->pump(closed);
    if (closed()) loop.quit();
  });
  // finished comes after the dialog has hidden itself, so it is opened again unless this press was
  // the one that settled it.
  const auto pressed = QObject::connect(dialog, &QDialog::finished, &loop, [&] {
    s.pressOk();
    if (!closed()) dialog->open();
  });
  dialog->open();
  timer.start(10);
  loop.exec();
  // Before done(), because that emits finished too and would count as another press of OK.
  QObject::disconnect(pressed);
  if (dialog->isVisible()) dialog->done(QDialog::Accepted);
  return true;
}

void addNetPlayItem(QMenu* gameMenu) {
  gameMenu->addSeparator()->setObjectName(QStringLiteral("netSeparator"));
  QAction* item = gameMenu->addAction(QCoreApplication::translate("TMainForm", "ネット対戦(&N)..."));
  item->setObjectName(QStringLiteral("netplay1"));
  // The window is made when the item is first chosen, and the same one is shown again later with
  // what was typed in it. raise and activateWindow bring it forward if it is already open behind
  // another.
  QObject::connect(item, &QAction::triggered, gameMenu, [] {
    TNetPlayForm* form = TNetPlayForm::instance();
    holdWhileShown(form);
    form->show();
    form->raise();
    form->activateWindow();
  });
}

void startNetPlayFromArguments(const QStringList& arguments) {
  // `--room create|join CODE|watch CODE` (with `--server HOST[:PORT]` and
  // `--player NAME`): the same through a match server.
  const int roomAt = arguments.indexOf(QStringLiteral("--room"));
  if (roomAt >= 0) {
    // Gives the word after a flag, or an empty string when the flag is missing or is the last
    // word.
    auto after = [&](const QString& flag) {
      const int at = arguments.indexOf(flag);
      return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
    };
    const QString what = after(QStringLiteral("--room"));
    // The room's code is the second word after --room. For create this can be something else, such
    // as a following --server, which is why it is dropped below.
    const QString code = roomAt + 2 < arguments.size() ? arguments[roomAt + 2] : QString();
    const QString server = after(QStringLiteral("--server"));
    const QString name = after(QStringLiteral("--player"));
    if (what != QStringLiteral("create") && what != QStringLiteral("join") && what != QStringLiteral("watch")) {
      showGameMessage(QCoreApplication::translate("TNetPlayForm", "コマンドラインの指定が正しくありません: %1 %2").arg(arguments[roomAt], what));
      return;
    }
    QTimer::singleShot(700, [what, code, server, name] {
      if (MenuForm == nullptr) return;
      // mayStartGame insists on a visible versus screen, so it has to be chosen before
      // startViaServer is called.
      MenuForm->chooseVersus();
      TNetPlayForm* form = TNetPlayForm::instance();
      // An empty server or name leaves the remembered one in the window, so both flags can be left
      // out.
      form->setServerRoom(server, name, what == QStringLiteral("create") ? QString() : code);
      form->show();
      form->startViaServer(what == QStringLiteral("create") ? TNetPlayForm::ServerAction::Create
                           : what == QStringLiteral("join") ? TNetPlayForm::ServerAction::Join
                                                            : TNetPlayForm::ServerAction::Watch);
    });
    return;
  }
  const int hostAt = arguments.indexOf(QStringLiteral("--host"));
  const int joinAt = arguments.indexOf(QStringLiteral("--join"));
  if (hostAt < 0 && joinAt < 0) return;
  // With both flags given, --host wins.
  const int at = hostAt >= 0 ? hostAt : joinAt;
  const QString value = at + 1 < arguments.size() ? arguments[at + 1] : QString();
  bool ok = false;
  QString address;
  int port = 0;
  if (hostAt >= 0) {
    port = value.toInt(&ok);
  } else {
    // Split at the last colon: HOST:47100 gives HOST and 47100. Without a colon left(-1) returns
    // the whole text, but the port is 0 and ok stays false, so it is refused below.
    const int colon = value.lastIndexOf(QLatin1Char(':'));
    address = value.left(colon);
    port = colon > 0 ? value.mid(colon + 1).toInt(&ok) : 0;
    ok = ok && !address.isEmpty();
  }
  // ok covers text that is not a number, the range test numbers that are no port.
  if (!ok || port < 1 || port > 65535) {
    const QString text = QCoreApplication::translate("TNetPlayForm", "コマンドラインの指定が正しくありません: %1 %2\n"
                                                                     "--join には HOST:PORT（例: 192.168.1.5:47100）、"
                                                                     "--host には PORT（1～65535）を指定します。")
                             .arg(arguments[at], value);
    showGameMessage(text);
    return;
  }
  // Once the title screen's start-up step has run: the versus screen, then the window.
  QTimer::singleShot(700, [hostAt, address, port] {
    if (MenuForm == nullptr) return;
    MenuForm->chooseVersus();
    TNetPlayForm* form = TNetPlayForm::instance();
    if (hostAt >= 0) {
      form->setHost(port);
    } else {
      form->setJoin(address, port);
    }
    standInFront(form);
    form->show();
    form->start();
  });
}

// --- the window ---

TNetPlayForm* TNetPlayForm::instance() {
  static QPointer<TNetPlayForm> form;
  // Made anew if the old window has been deleted, since the guarded pointer is null then. Callers
  // should ask for it each time and not keep the result.
  if (form.isNull()) form = new TNetPlayForm();
  return form;
}

TNetPlayForm::TNetPlayForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NetPlayForm"));
  setWindowTitle(QCoreApplication::translate("TNetPlayForm", "Rindel Ver1.0 - ネット対戦"));
  hostChoice_ = new QRadioButton(QCoreApplication::translate("TNetPlayForm", "ホストになる(&H)"), this);
  hostChoice_->setObjectName(QStringLiteral("hostChoice"));
  joinChoice_ = new QRadioButton(QCoreApplication::translate("TNetPlayForm", "参加する(&J)"), this);
  joinChoice_->setObjectName(QStringLiteral("joinChoice"));
  hostChoice_->setChecked(true);
  port_ = new QSpinBox(this);
  port_->setObjectName(QStringLiteral("port"));
  // The range also guarantees that the value fits the 16 bits it is cast to in start().
  port_->setRange(1, 65535);
  port_->setValue(47100);
  address_ = new QLineEdit(QStringLiteral("127.0.0.1"), this);
  address_->setObjectName(QStringLiteral("address"));
  delay_ = new QSpinBox(this);
  delay_->setObjectName(QStringLiteral("delay"));
  // Limits and first value come from the network layer, so the window cannot offer a delay outside
  // its range.
  delay_->setRange(net::kMinDelay, net::kMaxDelay);
  delay_->setValue(Session::kDefaultDelay);
  // Read once, when the window is made; a network joined later is not listed until the window is
  // built again.
  addresses_ = new QLabel(localAddresses(), this);
  addresses_->setObjectName(QStringLiteral("addresses"));
  addresses_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  status_ = new QLabel(QCoreApplication::translate("TNetPlayForm", "未接続"), this);
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);
  status_->setMinimumSize(360, 40);
  start_ = new QPushButton(QCoreApplication::translate("TNetPlayForm", "開始(&S)"), this);
  start_->setObjectName(QStringLiteral("start"));
  auto* close = new QPushButton(QCoreApplication::translate("TNetPlayForm", "閉じる(&C)"), this);
  close->setObjectName(QStringLiteral("close"));

  auto* choices = new QHBoxLayout;
  choices->addWidget(hostChoice_);
  choices->addWidget(joinChoice_);
  auto* form = new QFormLayout;
  form->addRow(choices);
  form->addRow(QCoreApplication::translate("TNetPlayForm", "このコンピュータのアドレス:"), addresses_);
  form->addRow(QCoreApplication::translate("TNetPlayForm", "相手のアドレス(&A):"), address_);
  form->addRow(QCoreApplication::translate("TNetPlayForm", "ポート(&P):"), port_);
  form->addRow(QCoreApplication::translate("TNetPlayForm", "入力の遅れ (1～10 ティック)(&D):"), delay_);
  form->addRow(QCoreApplication::translate("TNetPlayForm", "状態:"), status_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(start_);

  // Play through a match server: after the direct play above, which stays.
  Settings* settings = ScreenSet::instance() != nullptr ? &ScreenSet::instance()->settings() : nullptr;
  // The fields start with what serverAddress() stored last time. Without a ScreenSet there are no
  // settings, and the window still opens with plain defaults.
  server_ = new QLineEdit(settings != nullptr && !settings->serverAddress().isEmpty() ? settings->serverAddress()
                                                                                    : QStringLiteral("127.0.0.1"),
                          this);
  server_->setObjectName(QStringLiteral("server"));
  name_ = new QLineEdit(settings != nullptr ? settings->serverName() : QString(), this);
  name_->setObjectName(QStringLiteral("name"));
  name_->setMaxLength(24);
  code_ = new QLineEdit(this);
  code_->setObjectName(QStringLiteral("code"));
  // The same length startViaServer asks for; a change to one needs the other.
  code_->setMaxLength(6);
  roomCode_ = new QLabel(this);
  roomCode_->setObjectName(QStringLiteral("roomCode"));
  roomCode_->setAlignment(Qt::AlignCenter);
  roomCode_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  roomCode_->setStyleSheet(QStringLiteral("font-size: 40px; font-weight: bold; letter-spacing: 6px;"));
  roomCode_->hide();
  auto* create = new QPushButton(QCoreApplication::translate("TNetPlayForm", "部屋を作る"), this);
  create->setObjectName(QStringLiteral("createRoom"));
  auto* join = new QPushButton(QCoreApplication::translate("TNetPlayForm", "部屋に入る"), this);
  join->setObjectName(QStringLiteral("joinRoom"));
  auto* watch = new QPushButton(QCoreApplication::translate("TNetPlayForm", "観戦する"), this);
  watch->setObjectName(QStringLiteral("watchRoom"));
  auto* ladder = new QPushButton(QCoreApplication::translate("TNetPlayForm", "ランキング"), this);
  ladder->setObjectName(QStringLiteral("ladder"));
  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  auto* serverForm = new QFormLayout;
  serverForm->addRow(QCoreApplication::translate("TNetPlayForm", "サーバー"), server_);
  serverForm->addRow(QCoreApplication::translate("TNetPlayForm", "プレイヤー名"), name_);
  serverForm->addRow(QCoreApplication::translate("TNetPlayForm", "部屋の番号"), code_);
  auto* serverButtons = new QHBoxLayout;
  serverButtons->addWidget(create);
  serverButtons->addWidget(join);
  serverButtons->addWidget(watch);
  serverButtons->addWidget(ladder);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch();
  closeRow->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->addWidget(separator);
  layout->addLayout(serverForm);
  layout->addLayout(serverButtons);
  layout->addWidget(roomCode_);
  layout->addLayout(closeRow);
  connect(create, &QPushButton::clicked, this, [this] { startViaServer(ServerAction::Create); });
  connect(join, &QPushButton::clicked, this, [this] { startViaServer(ServerAction::Join); });
  connect(watch, &QPushButton::clicked, this, [this] { startViaServer(ServerAction::Watch); });
  connect(ladder, &QPushButton::clicked, this, [this] { showLadder(); });

  // The two choices exclude each other, so a change of either one toggles this button, and one
  // connection covers both.
  connect(hostChoice_, &QRadioButton::toggled, this, [this] { syncControls(); });
  connect(start_, &QPushButton::clicked, this, [this] { start(); });
  // Only hides the window. A game that is connecting or running goes on, and the fields keep their
  // contents.
  connect(close, &QPushButton::clicked, this, [this] { hide(); });
  // The host choice was checked before its signal was connected, so the fields have to be matched
  // to it once by hand.
  syncControls();
}

void TNetPlayForm::syncControls() {
  address_->setEnabled(joinChoice_->isChecked());
  delay_->setEnabled(hostChoice_->isChecked());  // the host settles the delay for both
}

void TNetPlayForm::setHost(int port) {
  // Checking the choice sets off syncControls through the toggled signal, so the fields are
  // enabled to match.
  hostChoice_->setChecked(true);
  port_->setValue(port);
}

void TNetPlayForm::setJoin(const QString& address, int port) {
  joinChoice_->setChecked(true);
  address_->setText(address);
  port_->setValue(port);
}

void TNetPlayForm::showStatus(const QString& text) { status_->setText(text); }

void TNetPlayForm::setServerRoom(const QString& server, const QString& name, const QString& code) {
  if (!server.isEmpty()) server_->setText(server);
  if (!name.isEmpty()) name_->setText(name);
  // Unlike server and name, the code is always replaced, even by an empty one, so no code from an
  // earlier room stays behind.
  code_->setText(code);
}

void TNetPlayForm::showRoomCode(const QString& code) {
  roomCode_->setText(code);
  // An empty code hides the label and leaves the status line alone; startViaServer uses that to
  // clear the last room's code.
  roomCode_->setVisible(!code.isEmpty());
  if (!code.isEmpty()) {
    showStatus(QCoreApplication::translate("TNetPlayForm", "部屋の番号 %1 を相手に伝えてください。相手を待っています…").arg(code));
  }
}

// "HOST" or "HOST:PORT" (the server's own port unless given); remembered.
bool TNetPlayForm::serverAddress(std::string& host, uint16_t& port) {
  QString text = server_->text().trimmed();
  // The prefix is 9 characters long and is cut off before the search for a colon, which would
  // otherwise find the one in the prefix.
  if (text.startsWith(QStringLiteral("rindel://"))) text = text.mid(9);
  // Stands unless the text names a port: HOST gives 7461, HOST:8000 gives 8000.
  port = 7461;
  const int colon = text.lastIndexOf(QLatin1Char(':'));
  if (colon >= 0) {
    bool ok = false;
    const int p = text.mid(colon + 1).toInt(&ok);
    if (!ok || p < 1 || p > 65535) return false;
    port = static_cast<uint16_t>(p);
    text = text.left(colon);
  }
  // Also catches text such as :8000, where nothing is left in front of the colon.
  if (text.isEmpty()) return false;
  host = text.toStdString();
  if (ScreenSet* screens = ScreenSet::instance()) {
    // Stored only once the address has proved readable, and as typed, with prefix and port. An
    // empty name field does not wipe the name stored before.
    screens->settings().setServerAddress(server_->text().trimmed());
    if (!name_->text().trimmed().isEmpty()) screens->settings().setServerName(name_->text().trimmed());
  }
  return true;
}

void TNetPlayForm::startViaServer(ServerAction action) {
  ScreenSet* screens = ScreenSet::instance();
  std::string host;
  uint16_t port = 0;
  // Codes may be typed in small letters; they are trimmed and capitalised before their length is
  // checked and they are sent.
  const QString code = code_->text().trimmed().toUpper();
  const QString name = name_->text().trimmed();
  auto refuse = [this](const QString& why) {
    showStatus(QCoreApplication::translate("TNetPlayForm", "接続できませんでした: %1").arg(why));
    showGameMessage(QCoreApplication::translate("TNetPlayForm", "ネット対戦を始められませんでした。\n%1").arg(why));
  };
  // The checks on the fields come before a game is made, so a refusal here has nothing to undo.
  if (!serverAddress(host, port)) return refuse(QCoreApplication::translate("TNetPlayForm", "サーバーのアドレスが正しくありません。"));
  if (action != ServerAction::Create && code.size() != 6) {
    return refuse(QCoreApplication::translate("TNetPlayForm", "部屋の番号は6文字です。"));
  }
  // A watcher may stay nameless and is sent as "guest" below; a player may not.
  if (action != ServerAction::Watch && name.isEmpty()) return refuse(QCoreApplication::translate("TNetPlayForm", "プレイヤー名を入れてください。"));
  if (!mayStartGame(screens)) return;
  // The one who creates the room takes the host's part and chooses the stages.
  current() = std::make_unique<NetGame>(screens->game(), action == ServerAction::Create);
  Session& s = current()->session;
  s.setDelay(delay_->value());
  if (action != ServerAction::Watch) s.setToken(screens->settings().serverToken().toStdString());
  const auto ask = action == ServerAction::Create ? net::Message::RoomAction::Create
                   : action == ServerAction::Join ? net::Message::RoomAction::Join
                                                  : net::Message::RoomAction::Watch;
  std::string error;
  if (!s.viaServer(host, port, ask, code.toStdString(), name.isEmpty() ? "guest" : name.toStdString(), error)) {
    // Has to be reset, or mayStartGame would refuse the next attempt as a second game. The
    // reference s is dead from here on; the reason survives in the local error string.
    current().reset();
    return refuse(QString::fromStdString(error));
  }
  showRoomCode(QString());
  showStatus(QCoreApplication::translate("TNetPlayForm", "%1:%2 に接続しています…").arg(QString::fromStdString(host)).arg(port));
  // Only now do ticks begin, with the request under way and the status line set, so that what pump
  // shows comes after it.
  current()->startPolling();
}

void TNetPlayForm::showLadder() {
  std::string host;
  uint16_t port = 0;
  if (!serverAddress(host, port)) {
    showGameMessage(QCoreApplication::translate("TNetPlayForm", "サーバーのアドレスが正しくありません。"));
    return;
  }
  net::Message answer;
  std::string error;
  if (!net::askLadder(host, port, RINDEL_VERSION, name_->text().trimmed().toStdString(), 3000, answer, error)) {
    showGameMessage(QCoreApplication::translate("TNetPlayForm", "ランキングを読めませんでした: %1").arg(QString::fromStdString(error)));
    return;
  }
  QString text = QCoreApplication::translate("TNetPlayForm", "ランキング") + QStringLiteral("\n");
  for (const auto& r : answer.ranks) {
    text += QStringLiteral("%1. %2  %3\n").arg(r.place).arg(QString::fromStdString(r.name)).arg(r.rating);
  }
  // A place above 0 means the server ranks this player. Otherwise, if it knows the name, the
  // player is told how many rated games are missing: 3 less those played, so 2 after the first,
  // and not below 0.
  if (answer.own.place > 0) {
    text += QStringLiteral("\n") + QCoreApplication::translate("TNetPlayForm", "あなたは %1 位 (%2) です。").arg(answer.own.place).arg(answer.own.rating);
  } else if (!answer.own.name.empty()) {
    text += QStringLiteral("\n") +
            QCoreApplication::translate("TNetPlayForm", "順位はレート対戦をあと %1 回すると出ます。").arg(std::max(0, 3 - int{answer.own.rated}));
  }
  showGameMessage(text);
}

void TNetPlayForm::start() {
  ScreenSet* screens = ScreenSet::instance();
  if (!mayStartGame(screens)) return;
  const bool host = hostChoice_->isChecked();
  current() = std::make_unique<NetGame>(screens->game(), host);
  // The program's end says goodbye to the other computer while Qt still runs.
  static bool goodbyeHooked = false;
  // Hooked once for the life of the program, however many games are started. The handler asks for
  // the current game when it runs, so it serves later games as well and does nothing when there is
  // none.
  if (!goodbyeHooked && QCoreApplication::instance() != nullptr) {
    goodbyeHooked = true;
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { current().reset(); });
  }
  Session& s = current()->session;
  // Set before host or join, so the session has the delay when it opens the connection.
  s.setDelay(delay_->value());
  std::string error;
  const uint16_t port = static_cast<uint16_t>(port_->value());
  const bool ok = host ? s.host(port, error) : s.join(address_->text().trimmed().toStdString(), port, error);
  if (!ok) {
    // Clears the failed game so that the player can correct the fields and try again.
    current().reset();
    showStatus(host ? QCoreApplication::translate("TNetPlayForm", "ホストになれませんでした: %1").arg(QString::fromStdString(error))
                    : QCoreApplication::translate("TNetPlayForm", "接続できませんでした: %1").arg(QString::fromStdString(error)));
    showGameMessage(QCoreApplication::translate("TNetPlayForm", "ネット対戦を始められませんでした。\n%1").arg(QString::fromStdString(error)));
    return;
  }
  showStatus(host ? QCoreApplication::translate("TNetPlayForm", "相手を待っています (ポート %1)…").arg(port)
                  : QCoreApplication::translate("TNetPlayForm", "%1:%2 に接続しています…").arg(address_->text()).arg(port));
  current()->startPolling();
}

}  // namespace rindel::ui
