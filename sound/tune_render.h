#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace rindel::sound {

// The folder rendered tunes are kept in: $XDG_CACHE_HOME/rindel, else
// ~/.cache/rindel. Empty when neither can be named.
std::string cacheFolder();

// A 64-bit content hash (FNV-1a), in hex: rendered tunes are named by the
// tune's and the soundfont's content, so editing either renders anew.
std::string contentHash(std::string_view bytes);
// The same of a file's content, read by blocks; "" when it cannot be read.
std::string fileHash(const std::string& path);

// The soundfont's content hash without reading its megabytes at every
// start: the hash is kept in `folder` with the file's size, modification
// time and inode, and read anew only when one of those changed. "" when
// the soundfont cannot be read.
std::string soundFontHash(const std::string& soundFont, const std::string& folder);
// How many soundfonts were read whole to hash them (tests).
int soundFontsHashed();

// What the cache holds at most. Only tunes up to kMaxRenderedTuneMs are
// rendered (the game's own is a minute long and loops; a ten-byte file can
// name a note of days); a longer one plays on the live synthesizer.
constexpr int64_t kMaxRenderedTuneMs = 5 * 60 * 1000;
constexpr uint64_t kMaxCacheBytes = 64ull << 20;
// Rendered tunes not played for this long are removed.
constexpr int kStaleCacheDays = 30;

// Brings the cache in `folder` within its bounds, keeping `keep` (the
// tune in use): removes the renders of tunes not played for a month, the
// pieces of renders that were cut short, and then the least recently
// played renders until the rest fit kMaxCacheBytes less `room` (what a
// render about to be made needs).
void pruneTuneCache(const std::string& folder, const std::string& keep, uint64_t room = 0);

// Renders `midi` with `soundFont` (through the synthesizer's module, loaded
// at the first render) to a 16-bit stereo WAVE file at `rate`
// samples a second, `lengthMs` long (the tune's length, to its last event:
// the music loop starts it again from there). Written beside
// `wavPath` and renamed into place, so a half-written file is never found
// under the name. Stops early (and returns false) once `cancel` is set.
bool renderTune(std::string_view midi, const std::string& soundFont, int rate, int64_t lengthMs,
                const std::string& wavPath,
                const std::atomic<bool>& cancel, std::string& problem);

// The music rendered once into the cache, by a helper process of its own
// (rindel-render-tune, beside the modules; on a thread here when there is
// none), so that what the synthesizer took goes with that process; later
// starts find the file and only read it. Until it is ready the player
// streams the file as far as it is written. RINDEL_PRERENDER=0 turns it off
// (the live synthesizer all the time, as a comparison).
class TuneRender {
 public:
  TuneRender(std::string midi, int64_t lengthMs, std::string soundFont, int rate);
  ~TuneRender();  // stops a render under way
  TuneRender(const TuneRender&) = delete;
  TuneRender& operator=(const TuneRender&) = delete;

  static bool enabled();

  // The rendered file can be played (then `path` names it).
  bool ready() const { return state_.load() == kReady; }
  // The render could not be made; the live synthesizer stays.
  bool failed() const { return state_.load() == kFailed; }
  // Neither yet: the render is under way.
  bool rendering() const { return state_.load() == kWorking; }
  // While it is under way, the file it is being written to (a header, then
  // the samples as far as they go); "" until that is known.
  std::string growingFile() const;
  const std::string& path() const { return path_; }  // read only once ready
  const std::string& problem() const { return problem_; }  // once failed
  // Blocks until the render is ready or failed (tests, benchmarks).
  void wait();

 private:
  enum { kWorking, kReady, kFailed };
  void work();
  // Renders `path` in the helper `helper`; false when it could not be started.
  bool renderApart(const std::string& helper, const std::string& path, bool& rendered, std::string& problem);
  void setGrowingFile(const std::string& path);

  std::string midi_;
  std::string soundFont_;
  int64_t lengthMs_;
  int rate_;
  std::string path_;
  std::string problem_;
  std::atomic<int> state_{kWorking};
  std::atomic<bool> cancel_{false};
  mutable std::mutex growingLock_;
  std::string growingFile_;
  std::thread worker_;
};

}  // namespace rindel::sound
