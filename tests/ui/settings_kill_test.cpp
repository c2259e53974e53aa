// The settings file survives the program being killed at any moment: a
// child writes it in a loop and is killed (SIGKILL, nothing of it runs
// afterwards) at a random moment, fifty times; every time the file the next
// start finds is whole, one of the child's writes, taken without complaint.
// Real time by nature (the moments are the point), so it is kept short.
//
//   settings_kill_test            the test (prints the seed of its moments)
//   settings_kill_test child FILE what the test starts: writes FILE for ever
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "core/match/frontend.h"
#include "core/match/game.h"
#include "core/match/restore.h"
#include "ui/settings/settings.h"

namespace {

using rindel::Frontend;
using rindel::Game;
using rindel::ui::Settings;

// Opens the stages one more at a time and closes them all again, writing
// the file at each step, and says "ready" once the first write is done.
int child(const QString& path) {
  Frontend silent;
  Game game(silent, ".");
  Settings settings(path);
  settings.restore(game);
  if (!settings.saves()) return 3;
  for (int step = 0;; ++step) {
    const int n = rindel::kFirstUnlockableStage + step % (rindel::kLastUnlockableStage - rindel::kFirstUnlockableStage + 2);
    if (n > rindel::kLastUnlockableStage) {
      rindel::lockTrainingStages(game);
    } else {
      rindel::unlockTrainingStage(game, n);
    }
    settings.setScalePercent(step % 2 == 0 ? 100 : 150);  // a write of its own
    settings.saveIfChanged(game);
    if (step == 0) {
      std::fputs("ready\n", stdout);
      std::fflush(stdout);
    }
  }
}

// What a start finds: a file taken whole, with the stages open 2..m.
bool check(const QString& path, int attempt) {
  if (!QFile::exists(path) || QFile(path).size() == 0) {
    std::fprintf(stderr, "attempt %d: the settings file is missing or empty\n", attempt);
    return false;
  }
  Frontend silent;
  Game game(silent, ".");
  Settings settings(path);
  settings.restore(game);
  if (!settings.notice().isEmpty() || !settings.saves() || QFile::exists(path + QStringLiteral(".bad"))) {
    std::fprintf(stderr, "attempt %d: the file was refused: %s\n", attempt, qPrintable(settings.notice()));
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) std::fprintf(stderr, "%s\n", f.readAll().constData());
    return false;
  }
  bool closed = false;
  for (int n = rindel::kFirstUnlockableStage; n <= rindel::kLastUnlockableStage; ++n) {
    const bool open = rindel::trainingStageUnlocked(game, n);
    if (open && closed) {
      std::fprintf(stderr, "attempt %d: stage %d open after a closed one: not a state the child wrote\n", attempt, n);
      return false;
    }
    closed = closed || !open;
  }
  return true;
}

int test(const char* self) {
  QTemporaryDir dir;
  if (!dir.isValid()) return 2;
  const QString path = dir.filePath(QStringLiteral("rindel/rindel.ini"));
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> microseconds(0, 20000);
  int failures = 0;
  for (int attempt = 1; attempt <= 50; ++attempt) {
    int out[2];
    if (::pipe(out) != 0) return 2;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::execl(self, self, "child", QFile::encodeName(path).constData(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    char ready[6] = {};
    const bool started = ::read(out[0], ready, 5) == 5;
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    if (!started) {
      std::fprintf(stderr, "attempt %d: the writer did not start (status %d)\n", attempt, status);
      return 1;
    }
    if (!check(path, attempt)) ++failures;
  }
  std::printf("%d of 50 kills left a torn or refused file\n", failures);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 3 && std::string(argv[1]) == "child") return child(QString::fromLocal8Bit(argv[2]));
  return test("/proc/self/exe");
}
