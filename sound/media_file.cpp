/*
 * Decides whether a sound file may be played and, when it may not, puts the reason into words. A
 * path passes from its name to its kind, then to a bounded read into memory, and checkMediaFile
 * hands those bytes to the MIDI or wave parser. Failing steps here fill `problem` with a clause
 * that cannotOpen wraps into a full sentence. Nothing is cached between calls, so the file and the
 * soundfont are looked up afresh.
 */
#include "sound/media_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "sound/midi_file.h"
#include "sound/wave_file.h"

namespace rindel::sound {
namespace {

// Returns false so that a check can record its reason and give up in one statement.
bool fail(std::string& problem, std::string text) {
  problem = std::move(text);
  return false;
}

// Rounds down, and uses MB below 10 MB only for exact multiples: 4194304 bytes give "4 MB", but
// 4194305 give "4096 KB".
std::string sizeInWords(uintmax_t bytes) {
  if (bytes >= (10u << 20) || (bytes >= (1u << 20) && bytes % (1u << 20) == 0))
    return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (10u << 10)) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

bool isFile(const std::string& path) {
  // With an error code the query does not throw; a path that cannot be examined counts as no file.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

const char* const kNoSoundFont =
    "the MIDI synthesizer cannot play it; no General MIDI soundfont is installed (timgm6mb-soundfont)";

MediaKind mediaKindOf(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which bytes above 127 could become.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".mid" ? MediaKind::Music : ext == ".wav" ? MediaKind::Voice : MediaKind::None;
}

bool readMediaFile(const std::string& path, MediaKind kind, std::string& bytes, std::string& problem) {
  namespace fs = std::filesystem;
  const uintmax_t limit = kind == MediaKind::Music ? kMaxTuneBytes : kMaxVoiceBytes;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // Tested before fs::exists, which would be false for such a loop too and give the less exact
  // message.
  if (ec == std::errc::too_many_symbolic_link_levels)
    return fail(problem, "its name is a loop of symbolic links that leads to no file");
  if (!fs::exists(status)) return fail(problem, "the file does not exist");
  if (fs::is_directory(status)) return fail(problem, "it is a folder, not a file");
  // A device or a pipe could be read forever (or block the game).
  if (!fs::is_regular_file(status)) return fail(problem, "it is not a plain file");
  const uintmax_t size = fs::file_size(path, ec);
  // Refuses an oversized file before reading any of it. If the size cannot be had, the read loop
  // below still holds the bound.
  if (!ec && size > limit)
    return fail(problem, "the file is " + sizeInWords(size) + ", larger than the " + sizeInWords(limit) +
                             " a game sound may be");
  // Read with the system's own calls: a C++ file stream would set up the
  // standard library's locales, hundreds of KB of its code and data that
  // nothing else in the game needs.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(problem, std::string("the file cannot be read (") + std::strerror(errno) + ")");
  // Read by blocks up to the bound: a pipe or a file that grows while it is
  // read is held to it too.
  bytes.clear();
  char block[1 << 16];
  bool readFailed = false;
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    // A signal interrupted the call before any data came, so it is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      readFailed = got < 0;
      break;
    }
    bytes.append(block, size_t(got));
    // Exactly `limit` bytes pass. The buffer overshoots by at most one 64 KB block before the file
    // is refused.
    if (bytes.size() > limit) {
      ::close(fd);
      return fail(problem, "the file is larger than the " + sizeInWords(limit) + " a game sound may be");
    }
  }
  ::close(fd);
  if (readFailed) return fail(problem, "the file cannot be read");
  if (bytes.empty()) return fail(problem, "the file is empty");
  return true;
}

std::string findSoundFont() {
  const char* timgm = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  if (isFile(timgm)) return timgm;
  if (const char* named = std::getenv("SDL_SOUNDFONTS")) {
    std::string_view list = named;
    // Takes the semicolon-separated entries in order: "a.sf2;b.sf2" tries a.sf2, drops six
    // characters, then tries b.sf2. Empty entries fail isFile and are passed over.
    while (!list.empty()) {
      const size_t cut = list.find(';');
      std::string entry(list.substr(0, cut));
      if (isFile(entry)) return entry;
      if (cut == std::string_view::npos) break;
      list.remove_prefix(cut + 1);
    }
  }
  for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                           "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"}) {
    if (isFile(path)) return path;
  }
  return "";
}

std::string cannotOpen(const std::string& path, const std::string& problem) {
  return "Cannot open the sound file \"" + path + "\": " + problem + ".";
}

bool readNamedMediaFile(const std::string& path, MediaKind& kind, std::string& bytes, std::string& problem) {
  // Set before any check can fail, so the caller learns the kind even when the read is refused.
  kind = mediaKindOf(path);
  if (path.empty()) return fail(problem, "no file name was given");
  if (kind == MediaKind::None) return fail(problem, "only \".mid\" music and \".wav\" voices can be played");
  return readMediaFile(path, kind, bytes, problem);
}

bool checkMediaFile(const std::string& path, std::string& error) {
  std::string problem;
  return checkMediaFile(path, error, problem);
}

bool checkMediaFile(const std::string& path, std::string& error, std::string& problem) {
  problem.clear();
  std::string bytes;
  MediaKind kind = MediaKind::None;
  bool ok = false;
  if (readNamedMediaFile(path, kind, bytes, problem)) {
    if (kind == MediaKind::Music) {
      MidiSummary summary;
      ok = parseMidi(bytes, summary, problem);
      // Looked for after parsing, so a malformed tune is reported as such even where no soundfont
      // exists.
      if (ok && findSoundFont().empty()) {
        problem = kNoSoundFont;
        ok = false;
      }
    } else {
      WaveSummary wave;
      ok = checkWave(bytes, wave, problem);
    }
  }
  // `error` is written on failure alone; after a success it keeps whatever the caller had in it.
  if (!ok) error = cannotOpen(path, problem);
  return ok;
}

}  // namespace rindel::sound
