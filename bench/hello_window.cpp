// The floor the desktop figures are read against: the smallest Qt Widgets
// program with a window, built and started like the game. It writes the
// same probe lines as the game's probe (app/probe.h) that the desktop
// benchmark reads: mapped_ms, cpu_to_map_ms and buttons_ms (the same
// moment: it has nothing more to start).
#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QWindow>

#include <chrono>

namespace {

double realtimeMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

double cpuMs() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000.0 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000.0;
}

class FirstExpose : public QObject {
 public:
  explicit FirstExpose(const QString& path) : out_(path) { out_.open(QIODevice::WriteOnly | QIODevice::Truncate); }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (!done_ && event->type() == QEvent::Expose && target->isWindowType() && static_cast<QWindow*>(target)->isExposed()) {
      done_ = true;
      double t0 = qEnvironmentVariable("RINDEL_PROBE_T0").toDouble() / 1e6;
      if (t0 <= 0) t0 = realtimeMs();
      const QByteArray mapped = QByteArray::number(realtimeMs() - t0, 'f', 1);
      out_.write("mapped_ms " + mapped + "\ncpu_to_map_ms " + QByteArray::number(cpuMs(), 'f', 1) + "\nbuttons_ms " +
                 mapped + "\n");
      out_.close();
    }
    return false;
  }

 private:
  QFile out_;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString probe = qEnvironmentVariable("RINDEL_PROBE");
  FirstExpose* watch = nullptr;
  if (!probe.isEmpty()) {
    watch = new FirstExpose(probe);
    app.installEventFilter(watch);
  }
  QLabel window(QStringLiteral("Hello, world"));
  window.resize(640, 480);
  window.show();
  return QApplication::exec();
}
