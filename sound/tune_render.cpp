#include "sound/tune_render.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "sound/modules.h"
#include "sound/synth.h"

namespace rindel::sound {
namespace {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// FNV-1a taken eight bytes at a time: the soundfont (megabytes) is hashed
// whenever it changed, so this is kept quick.
uint64_t fnv(uint64_t hash, const char* data, size_t size) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    hash = (hash ^ word) * kFnvPrime;
  }
  for (; i < size; ++i) hash = (hash ^ uint8_t(data[i])) * kFnvPrime;
  return hash;
}

std::string hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::string cacheFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/rindel";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/rindel";
  return "";
}

std::string contentHash(std::string_view bytes) { return hex(fnv(kFnvOffset, bytes.data(), bytes.size())); }

std::string fileHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  uint64_t hash = kFnvOffset;
  std::vector<char> block(1 << 16);
  while (in) {
    in.read(block.data(), std::streamsize(block.size()));
    hash = fnv(hash, block.data(), size_t(in.gcount()));
  }
  return in.bad() ? "" : hex(hash);
}

std::atomic<int> fontsHashed{0};

int soundFontsHashed() { return fontsHashed.load(); }

std::string soundFontHash(const std::string& soundFont, const std::string& folder) {
  struct stat info {};
  if (::stat(soundFont.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  const std::string stamp = std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                            std::to_string(info.st_mtim.tv_nsec) + " " + std::to_string(info.st_ino) + " " +
                            std::to_string(info.st_dev);
  // One small file per soundfont path: "<stamp> <hash>".
  const std::string keyFile = folder + "/font-" + contentHash(soundFont) + ".key";
  {
    // Its first line, read with the system's own calls (no C++ stream at a
    // start that finds its tune rendered: see readMediaFile).
    std::string line;
    if (const int fd = ::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); fd >= 0) {
      char text[512];
      ssize_t got;
      do got = ::read(fd, text, sizeof text);
      while (got < 0 && errno == EINTR);
      ::close(fd);
      if (got > 0) line.assign(text, size_t(got));
      line = line.substr(0, line.find('\n'));
    }
    if (line.size() == stamp.size() + 17 && line.compare(0, stamp.size(), stamp) == 0 && line[stamp.size()] == ' ')
      return line.substr(stamp.size() + 1);
  }
  ++fontsHashed;
  const std::string hash = fileHash(soundFont);
  if (hash.empty()) return "";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string partial = keyFile + ".part" + std::to_string(::getpid());
  {
    std::ofstream out(partial, std::ios::trunc);
    out << stamp << ' ' << hash << '\n';
    if (!out) return hash;  // used this time, hashed again next time
  }
  std::filesystem::rename(partial, keyFile, ec);
  if (ec) std::filesystem::remove(partial, ec);
  return hash;
}

void pruneTuneCache(const std::string& folder, const std::string& keep, uint64_t room) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  const auto stale = now - std::chrono::hours(24 * kStaleCacheDays);
  struct Render {
    fs::file_time_type played;
    uint64_t bytes;
    fs::path path;
  };
  std::vector<Render> renders;
  uint64_t total = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    const std::string name = path.filename().string();
    std::error_code e;
    if (!it->is_regular_file(e) || name.rfind("tune-", 0) != 0) continue;
    const auto written = fs::last_write_time(path, e);
    if (e) continue;
    // "<name>.part<pid>": a render under way in a running copy, or left by
    // one that ended before it was done.
    if (const size_t part = name.rfind(".part"); part != std::string::npos) {
      const std::string pid = name.substr(part + 5);
      const bool running = !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos && pid.size() < 10 &&
                           (::kill(pid_t(std::stol(pid)), 0) == 0 || errno == EPERM);
      if (!running || written < now - std::chrono::hours(24)) fs::remove(path, e);
      continue;
    }
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".wav") != 0) continue;
    const uint64_t bytes = it->file_size(e);
    if (path.string() == keep) {
      total += bytes;
      continue;
    }
    if (written < stale) {
      fs::remove(path, e);
      continue;
    }
    renders.push_back({written, bytes, path});
    total += bytes;
  }
  // The least recently played first.
  std::sort(renders.begin(), renders.end(), [](const Render& a, const Render& b) { return a.played < b.played; });
  for (const Render& r : renders) {
    if (total + room <= kMaxCacheBytes) break;
    std::error_code e;
    if (fs::remove(r.path, e)) total -= r.bytes;
  }
}

std::atomic<bool> synthModuleLoaded{false};

const SynthApi* synthApi(std::string& problem) {
  static std::once_flag once;
  static const SynthApi* api = nullptr;
  static std::string why;
  std::call_once(once, [] {
    void* module = loadModule("librindel-synth.so", why);
    if (!module) return;
    using Entry = const SynthApi* (*)();
    auto entry = reinterpret_cast<Entry>(moduleSymbol(module, "rindel_synth_api"));
    const SynthApi* table = entry ? entry() : nullptr;
    if (!table || table->version != kSynthApiVersion) {
      why = "\"librindel-synth.so\" is not this game's synthesizer module";
      return;
    }
    api = table;
    synthModuleLoaded = true;
  });
  if (!api) problem = why;
  return api;
}

bool synthLoaded() { return synthModuleLoaded.load(); }

bool renderTune(std::string_view midi, const std::string& soundFont, int rate, int64_t lengthMs,
                const std::string& wavPath,
                const std::atomic<bool>& cancel, std::string& problem) {
  const SynthApi* api = synthApi(problem);
  return api && api->renderTune(midi, soundFont, rate, lengthMs, wavPath, cancel, problem);
}

TuneRender::TuneRender(std::string midi, int64_t lengthMs, std::string soundFont, int rate)
    : midi_(std::move(midi)), soundFont_(std::move(soundFont)), lengthMs_(lengthMs), rate_(rate) {
  worker_ = std::thread([this] { work(); });
}

TuneRender::~TuneRender() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

bool TuneRender::enabled() {
  const char* setting = std::getenv("RINDEL_PRERENDER");
  return !(setting && std::strcmp(setting, "0") == 0);
}

void TuneRender::wait() {
  if (worker_.joinable()) worker_.join();
}

void TuneRender::work() {
  const std::string folder = cacheFolder();
  if (folder.empty()) {
    problem_ = "there is no cache folder";
    state_ = kFailed;
    return;
  }
  if (lengthMs_ <= 0 || lengthMs_ > kMaxRenderedTuneMs) {
    problem_ = "the tune lasts " + std::to_string(lengthMs_ / 1000) + " s, longer than the " +
               std::to_string(kMaxRenderedTuneMs / 1000) + " s a tune is rendered for";
    state_ = kFailed;
    return;
  }
  const std::string fontHash = soundFontHash(soundFont_, folder);
  if (fontHash.empty()) {
    problem_ = "the soundfont cannot be read";
    state_ = kFailed;
    return;
  }
  const std::string path =
      folder + "/tune-" + contentHash(midi_) + "-" + fontHash + "-" + std::to_string(rate_) + "-" + std::to_string(lengthMs_) + ".wav";
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 44) {
    // Played now: the last to go when the cache is full.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
    pruneTuneCache(folder, path);
    path_ = path;
    state_ = kReady;
    return;
  }
  std::filesystem::create_directories(folder, ec);
  const uint64_t bytes = uint64_t(lengthMs_) * uint64_t(rate_) / 1000 * 4 + 44;
  pruneTuneCache(folder, path, bytes);
  std::string problem;
  bool rendered = false;
  const std::string helper = findHelper("rindel-render-tune");
  if (helper.empty() || !renderApart(helper, path, rendered, problem)) {
    // No helper to run: rendered on this thread, the synthesizer loaded here.
    setGrowingFile(path + ".part" + std::to_string(::getpid()));
    rendered = renderTune(midi_, soundFont_, rate_, lengthMs_, path, cancel_, problem);
    // The synthesizer's soundfont and buffers were taken on this thread: what
    // they held goes back to the system, not kept for the rest of the session.
    ::malloc_trim(0);
  }
  if (rendered) {
    path_ = path;
    state_ = kReady;
  } else {
    problem_ = problem;
    state_ = kFailed;
  }
}

}  // namespace rindel::sound

namespace rindel::sound {

std::string TuneRender::growingFile() const {
  std::lock_guard<std::mutex> hold(growingLock_);
  return growingFile_;
}

void TuneRender::setGrowingFile(const std::string& path) {
  std::lock_guard<std::mutex> hold(growingLock_);
  growingFile_ = path;
}

// The helper is this layer's render on its own: the tune on its standard
// input, the soundfont, the rate, the length and the file on its command
// line; it writes "<file>.part<its pid>" and renames it into place, and says
// on its standard error why it could not. The soundfont's samples, the
// synthesizer and the libraries behind it are that process's, given back
// whole when it ends; the game never loads them for a render.
bool TuneRender::renderApart(const std::string& helper, const std::string& path, bool& rendered, std::string& problem) {
  int in[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return false;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // Nothing else of the game's (its window system's connection, the sound
  // device) goes with it.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  const std::string rate = std::to_string(rate_), length = std::to_string(lengthMs_);
  std::string program = helper, font = soundFont_, file = path;
  char* argv[] = {program.data(), font.data(), const_cast<char*>(rate.c_str()), const_cast<char*>(length.c_str()),
                  file.data(),    nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(err[0]);
    return false;
  }
  const std::string partial = path + ".part" + std::to_string(pid);
  setGrowingFile(partial);
  // The tune to the helper. One that ended already leaves the pipe broken:
  // the write fails, and the signal that would end this program is held.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  for (size_t at = 0; at < midi_.size();) {
    const ssize_t n = ::write(in[1], midi_.data() + at, midi_.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += size_t(n);
  }
  ::close(in[1]);
  // Its words until it ends; a render no longer wanted is stopped at once.
  std::string said;
  bool stopped = false;
  pollfd words{err[0], POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&words, 1, 50);
    if (cancel_.load() && !stopped) {
      ::kill(pid, SIGKILL);
      stopped = true;
    }
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(err[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (said.size() < 1024) said.append(buffer, size_t(n));
  }
  ::close(err[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  std::error_code ec;
  rendered = WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::is_regular_file(path, ec);
  if (!rendered) {
    // What a helper that was stopped, or killed, left behind.
    std::filesystem::remove(partial, ec);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    if (const size_t line = said.rfind('\n'); line != std::string::npos) said = said.substr(line + 1);
    problem = !said.empty()         ? said
              : WIFSIGNALED(status) ? "the render was stopped (signal " + std::to_string(WTERMSIG(status)) + ")"
                                    : "the render failed";
  }
  return true;
}

}  // namespace rindel::sound
