#include "app/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace rindel::app {
namespace {

int wakeFds[2] = {-1, -1};

// Only async-signal-safe work here: the event loop does the rest.
void onStopSignal(int number) {
  std::signal(number, SIG_DFL);
  const char byte = char(number);
  [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
}

}  // namespace

void quitOnStopSignals() {
  if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their usual effect
  auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char byte;
    while (::read(wakeFds[0], &byte, 1) > 0) {
    }
    // Leaves every running event loop; one started afterwards returns at once.
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace rindel::app
