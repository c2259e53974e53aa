/*
 * Times the running program from inside and writes each figure as a line of text. An event filter
 * on the application notes the first expose, key presses and repaints, while a polling timer walks
 * through phases that wait for the title, start a round and play it with made-up input.
 * Environment variables choose which phases run. The application object and its event dispatcher
 * must exist before installProbe() is called, since the constructor hooks into both.
 */
#include "app/probe.h"

#include <sys/resource.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>

#include "ui/forms/screen_set.h"

namespace rindel::app {
namespace {

// Wall-clock time, because the start moment in RINDEL_PROBE_T0 is taken by another process; a
// clock private to this one could not be compared with it.
double realtimeMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// User and system time of the whole process, all threads together. With 1.2 s user and 0.3 s
// system, the seconds give 1000 and the microseconds 500, so 1500 ms.
double cpuMs() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000.0 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000.0;
}

// Looks at each visible top-level widget and then at its children, and returns null when nothing
// matches. Only the top level's visibility is checked, so a hit inside it may itself be hidden.
template <typename T>
T* findNamed(const QString& name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (top->objectName() == name) {
      if (auto* hit = qobject_cast<T*>(top)) return hit;
    }
    if (T* hit = top->findChild<T*>(name)) return hit;
  }
  return nullptr;
}

class Probe;
Probe* installed = nullptr;

class Probe : public QObject {
 public:
  void soundReady() {
    const double now = realtimeMs() - t0_;
    write("sound_ms", QString::number(now, 'f', 1));
    // The difference makes sense only once the expose has set mappedAt_.
    if (mapped_) write("sound_after_map_ms", QString::number(now - mappedAt_, 'f', 1));
  }

  explicit Probe(const QString& path) : out_(path) {
    // Unbuffered, so a line already written does not wait in the program for a later flush or
    // close.
    out_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    t0_ = qEnvironmentVariable("RINDEL_PROBE_T0").toDouble() / 1e6;
    // An unset or unreadable start moment converts to 0; times then count from the making of the
    // probe.
    if (t0_ <= 0) t0_ = realtimeMs();
    round_ = qEnvironmentVariable("RINDEL_PROBE_ROUND");
    keys_ = qEnvironmentVariableIntValue("RINDEL_PROBE_KEYS");
    fastPlayMs_ = qEnvironmentVariable("RINDEL_PROBE_FASTPLAY").toLongLong();
    qApp->installEventFilter(this);
    // The loop is about to wait, so the painting that a key led to is over. A key with no repaint
    // yet stays pending until something paints.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (keyAt_ >= 0 && painted_) {
        write("key_ms", QString::number(elapsed_.nsecsElapsed() / 1e6 - keyAt_, 'f', 3));
        keyAt_ = -1;
      }
    });
    elapsed_.start();
    poll_.setInterval(2);
    connect(&poll_, &QTimer::timeout, this, [this] { step(); });
    poll_.start();
  }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Expose:
        // isWindowType() has to come before the cast, which is valid only for a QWindow.
        if (!mapped_ && target->isWindowType() && static_cast<QWindow*>(target)->isExposed()) {
          mapped_ = true;
          mappedAt_ = realtimeMs() - t0_;
          write("mapped_ms", QString::number(mappedAt_, 'f', 1));
          write("cpu_to_map_ms", QString::number(cpuMs(), 'f', 1));
        }
        break;
      case QEvent::KeyPress:
        // The same press can pass here several times, for the window and then for a widget and its
        // parents. Only the first widget delivery sets the time, and later presses are not timed
        // while one is pending.
        if (target->isWidgetType() && keyAt_ < 0) {
          keyAt_ = elapsed_.nsecsElapsed() / 1e6;
          painted_ = false;
        }
        break;
      case QEvent::Paint:
        // The filter runs before the widget paints, so the paint is only noted here and the time
        // is taken at aboutToBlock.
        if (keyAt_ >= 0) painted_ = true;
        break;
      default: break;
    }
    return false;
  }

 private:
  void write(const char* name, const QString& value) {
    out_.write(QByteArray(name) + ' ' + value.toUtf8() + '\n');
  }

  // Closes whatever dialog a round's end opened, as a player would.
  static bool closeModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    // A QMessageBox is a QDialog too, so it must be tested first to get its Ok result.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      box->done(QMessageBox::Ok);
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->accept();
    } else {
      modal->close();
    }
    return true;
  }

  void pressKey(char key) {
    QWidget* window = findNamed<QWidget>(QStringLiteral("MainForm"));
    if (!window) window = QApplication::activeWindow();
    if (!window) return;
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    const QString text = QString(QLatin1Char(key));
    // Letters map onto Qt's key codes, 'd' to 3 + Key_A = Key_D; digits already equal theirs.
    const int code = key >= 'a' && key <= 'z' ? key - 'a' + Qt::Key_A : key;
    // Posted events belong to Qt, which deletes them after delivery; the key is queued, not
    // handled within this call.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier, text));
  }

  void step() {
    switch (phase_) {
      case Phase::WaitButtons:
        if (auto* two = findNamed<QPushButton>(QStringLiteral("two1")); two && two->isEnabled()) {
          write("buttons_ms", QString::number(realtimeMs() - t0_, 'f', 1));
          // Without RINDEL_PROBE_ROUND the run ends here, even if keys or fast play were asked
          // for.
          phase_ = round_.isEmpty() ? Phase::Done : Phase::StartRound;
          startedAt_ = elapsed_.elapsed();
        }
        break;
      case Phase::StartRound:
        if (elapsed_.elapsed() - startedAt_ < 500) break;
        if (auto* two = findNamed<QPushButton>(QStringLiteral("two1"))) two->click();
        if (round_ == QStringLiteral("nomusic")) {
          if (auto* off = findNamed<QAction>(QStringLiteral("boff1"))) off->trigger();
        }
        if (auto* stage = findNamed<QAction>(QStringLiteral("stage1"))) stage->trigger();
        write("round_started", QString::number(cpuMs(), 'f', 1));
        // Keys come before fast play, which follows them if both are set. The result round below
        // overrides this choice and runs neither.
        phase_ = keys_ > 0 ? Phase::Keys : fastPlayMs_ > 0 ? Phase::FastPlay : Phase::Done;
        if (round_ == QStringLiteral("result")) {
          // Player 2's countdown runs out at the next second: the round ends
          // and its result dialog stays open, left alone.
          if (auto* screens = rindel::ui::ScreenSet::instance()) screens->game().match.sideB.whatTime = 1;
          phase_ = Phase::WaitResult;
          poll_.setInterval(50);
        }
        startedAt_ = elapsed_.elapsed();
        break;
      case Phase::WaitResult:
        if (QApplication::activeModalWidget() != nullptr) {
          write("result_shown", QString::number(cpuMs(), 'f', 1));
          phase_ = Phase::Done;
        }
        break;
      case Phase::Keys:
        // One key every 100 ms, alternating sides of the board.
        if (elapsed_.elapsed() - startedAt_ < 100 * (pressed_ + 1)) break;
        // Even counts press d, odd ones a. Due times are counted from startedAt_, so the third key
        // is due at 300 ms even if the second was late.
        pressKey(pressed_ % 2 ? 'a' : 'd');
        if (++pressed_ >= keys_) {
          write("keys_done", QString::number(pressed_));
          phase_ = fastPlayMs_ > 0 ? Phase::FastPlay : Phase::Done;
        }
        break;
      case Phase::FastPlay: {
        if (QApplication::activeModalWidget()) break;
        // The watch stays active until Done, so the connection is made once.
        if (!modalWatch_.isActive()) {
          // A round's end opens its dialog from inside the clock's step,
          // where this timer cannot fire again: another one closes it.
          connect(&modalWatch_, &QTimer::timeout, this, [] { closeModal(); });
          modalWatch_.start(5);
        }
        auto* screens = rindel::ui::ScreenSet::instance();
        if (!screens) break;
        if (!screens->clock().manual()) {
          screens->clock().useManualTime();
          poll_.setInterval(0);
        }
        // Both players take and place as fast as the turns allow; a round
        // that ends is started again from the menu.
        static const char kKeys[] = "s5da46s5";
        // Time moves by 50 per step, so each key is sent three times running and the eight take
        // 1200 virtual ms. At 450 the index is 3, the key a.
        pressKey(kKeys[played_ / 150 % 8]);
        screens->clock().advanceBy(50);
        played_ += 50;
        if (played_ % 60000 == 0) write("fastplay_minute", QString::number(played_ / 60000));
        // Triggered at each 30 s mark, whether or not the round has ended. The marks are met
        // exactly because 50 divides 30000; keep that if the step changes.
        if (played_ % 30000 == 0) {
          if (auto* stage = findNamed<QAction>(QStringLiteral("stage1"))) stage->trigger();
        }
        if (played_ >= fastPlayMs_) {
          write("fastplay_done", QString::number(cpuMs(), 'f', 1));
          phase_ = Phase::Done;
        }
        break;
      }
      case Phase::Done:
        // Only the timers stop: the event filter stays, so later key presses are still measured.
        poll_.stop();
        modalWatch_.stop();
        break;
    }
  }

  enum class Phase { WaitButtons, StartRound, Keys, WaitResult, FastPlay, Done };
  QFile out_;
  // Milliseconds since the epoch; mappedAt_ is relative to it, while startedAt_ and keyAt_ count
  // on elapsed_.
  double t0_ = 0;
  QString round_;
  int keys_ = 0;
  int pressed_ = 0;
  int64_t fastPlayMs_ = 0;
  // Virtual milliseconds, not real ones.
  int64_t played_ = 0;
  bool mapped_ = false;
  double mappedAt_ = 0;
  Phase phase_ = Phase::WaitButtons;
  QTimer poll_;
  QTimer modalWatch_;
  QElapsedTimer elapsed_;
  qint64 startedAt_ = 0;
  // Negative means that no key is waiting for its repaint.
  double keyAt_ = -1;
  bool painted_ = false;
};

}  // namespace

void installProbe() {
  const QString path = qEnvironmentVariable("RINDEL_PROBE");
  if (path.isEmpty()) return;
  installed = new Probe(path);  // lives as long as the program
}

void noteSoundReady() {
  // Null unless RINDEL_PROBE named a file.
  if (installed) installed->soundReady();
}

}  // namespace rindel::app
