#include "sound/tune_render.h"

#include <fluidsynth.h>
#include <malloc.h>
#include <omp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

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

void putLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

std::string waveHeader(int rate, uint32_t dataBytes) {
  std::string h = "RIFF";
  putLe(h, 36 + dataBytes, 4);
  h += "WAVEfmt ";
  putLe(h, 16, 4);
  putLe(h, 1, 2);                    // PCM
  putLe(h, 2, 2);                    // stereo
  putLe(h, uint32_t(rate), 4);
  putLe(h, uint32_t(rate) * 4, 4);   // bytes a second
  putLe(h, 4, 2);                    // bytes a frame
  putLe(h, 16, 2);
  h += "data";
  putLe(h, dataBytes, 4);
  return h;
}

// The synthesizer's own messages would go to the terminal; the player
// reports what matters itself.
void quietLog(int, const char*, void*) {}

}  // namespace

std::string cacheFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/rindel";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/rindel";
  return "";
}

void synthesizeOnOneThread() { omp_set_num_threads(1); }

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
    std::ifstream in(keyFile);
    std::string line;
    if (in && std::getline(in, line) && line.size() == stamp.size() + 17 && line.compare(0, stamp.size(), stamp) == 0 &&
        line[stamp.size()] == ' ')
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

bool renderTune(std::string_view midi, const std::string& soundFont, int rate, int64_t lengthMs,
                const std::string& wavPath,
                const std::atomic<bool>& cancel, std::string& problem) {
  synthesizeOnOneThread();
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) {
    problem = "the synthesizer cannot start";
    return false;
  }
  fluid_settings_setnum(settings, "synth.sample-rate", rate);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_settings_setnum(settings, "synth.gain", 0.25);  // as loud as the live synthesizer plays it
  fluid_settings_setint(settings, "synth.lock-memory", 0);
  // The player follows the samples written, not the wall clock: rendering
  // runs as fast as the processor allows.
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_player_t* player = nullptr;
  bool ok = false;
  const std::string partial = wavPath + ".part" + std::to_string(::getpid());
  if (!synth) {
    problem = "the synthesizer cannot start";
  } else if (fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
    problem = "the soundfont \"" + soundFont + "\" cannot be loaded";
  } else if (!(player = new_fluid_player(synth)) || fluid_player_add_mem(player, midi.data(), midi.size()) != FLUID_OK ||
             fluid_player_play(player) != FLUID_OK) {
    problem = "the synthesizer cannot play the tune";
  } else {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) problem = "\"" + partial + "\" cannot be written";
    out << waveHeader(rate, 0);
    constexpr int kFrames = 4096;
    std::vector<int16_t> block(kFrames * 2);
    uint64_t dataBytes = 0;
    // At most an hour of sound, whatever the file says.
    const int64_t totalFrames = std::min<int64_t>(lengthMs, 3600 * 1000) * rate / 1000;
    int64_t done = 0;
    while (out && done < totalFrames && !cancel.load()) {
      const int frames = int(std::min<int64_t>(kFrames, totalFrames - done));
      fluid_synth_write_s16(synth, frames, block.data(), 0, 2, block.data(), 1, 2);
      out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(frames * 2 * sizeof(int16_t)));
      done += frames;
      dataBytes += uint64_t(frames) * 4;
    }
    if (out && !cancel.load()) {
      out.seekp(0);
      out << waveHeader(rate, uint32_t(dataBytes));
      out.close();
      std::error_code ec;
      if (out && dataBytes > 0) {
        std::filesystem::rename(partial, wavPath, ec);
        ok = !ec;
      }
      if (!ok) problem = "\"" + wavPath + "\" cannot be written";
    } else if (problem.empty()) {
      problem = cancel.load() ? "the render was stopped" : "\"" + partial + "\" cannot be written";
    }
  }
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(partial, ec);
  }
  if (player) {
    fluid_player_stop(player);
    delete_fluid_player(player);
  }
  if (synth) delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return ok;
}

TuneRender::TuneRender(std::string midi, int64_t lengthMs, std::string soundFont, int rate)
    : midi_(std::move(midi)), soundFont_(std::move(soundFont)), lengthMs_(lengthMs), rate_(rate) {
  // Set here, on the game's thread, before any render runs.
  for (int level = FLUID_PANIC; level <= FLUID_WARN; ++level) fluid_set_log_function(level, quietLog, nullptr);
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
  const bool rendered = renderTune(midi_, soundFont_, rate_, lengthMs_, path, cancel_, problem);
  // The synthesizer's soundfont and buffers were taken on this thread: what
  // they held goes back to the system, not kept for the rest of the session.
  ::malloc_trim(0);
  if (rendered) {
    path_ = path;
    state_ = kReady;
  } else {
    problem_ = problem;
    state_ = kFailed;
  }
}

}  // namespace rindel::sound
