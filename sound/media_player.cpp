#include "sound/media_player.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "sound/media_file.h"
#include "sound/midi_file.h"
#include "sound/synth.h"
#include "sound/tune_render.h"
#include "sound/wave_file.h"

namespace rindel::sound {
namespace {

bool fail(std::string& problem, std::string text) {
  problem = std::move(text);
  return false;
}

// The rendered tune, streamed from its file in the cache: a buffer's worth
// read at a time, so the minute of sound never sits in memory.
class RenderedFile : public MusicSource {
 public:
  ~RenderedFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // Opens the file the render wrote (a plain 44-byte header, then the samples).
  bool open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    unsigned char h[44];
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    if (::pread(fd_, h, sizeof h, 0) != ssize_t(sizeof h) || std::memcmp(h, "RIFF", 4) != 0 ||
        std::memcmp(h + 8, "WAVE", 4) != 0 || std::memcmp(h + 36, "data", 4) != 0)
      return false;
    const uint64_t claimed = uint64_t(h[40]) | uint64_t(h[41]) << 8 | uint64_t(h[42]) << 16 | uint64_t(h[43]) << 24;
    bytes_ = std::min<uint64_t>(claimed, size > 44 ? uint64_t(size - 44) : 0) / 4 * 4;
    return bytes_ > 0;
  }
  void rewind() {
    at_ = 0;
    ahead_.clear();
    used_ = 0;
  }
  // A buffer's worth from what was read ahead: the file is read 64 KB at a
  // time (one system call for some sixteen buffers).
  int read(int16_t* out, int frames) override {
    size_t want = size_t(frames) * 4;
    auto* to = reinterpret_cast<char*>(out);
    size_t given = 0;
    while (given < want) {
      if (used_ == ahead_.size()) {
        const uint64_t left = bytes_ - at_;
        if (left == 0) break;
        ahead_.resize(size_t(std::min<uint64_t>(kReadAhead, left)));
        const ssize_t got = ::pread(fd_, ahead_.data(), ahead_.size(), off_t(44 + at_));
        if (got < 4) {
          ahead_.clear();
          used_ = 0;
          break;
        }
        ahead_.resize(size_t(got) / 4 * 4);  // whole frames only
        at_ += ahead_.size();
        used_ = 0;
      }
      const size_t n = std::min(want - given, ahead_.size() - used_);
      std::memcpy(to + given, ahead_.data() + used_, n);
      given += n;
      used_ += n;
    }
    return int(given / 4);
  }
  bool rendered() const override { return true; }

 private:
  static constexpr size_t kReadAhead = 64 << 10;
  int fd_ = -1;
  uint64_t bytes_ = 0;  // sample bytes in the file (whole frames)
  uint64_t at_ = 0;     // read from the file so far
  std::vector<char> ahead_;
  size_t used_ = 0;     // of `ahead_`, already played
};

// The tune while its render is under way: the file streamed as far as it
// is written (the render runs many times faster than the tune plays), from
// the tune's first sample. Until the first samples are there, and should
// the render ever fall behind, the stream gives silence and waits where it
// is; it ends where the file ends once the render is over, or failed.
class GrowingRender : public MusicSource {
 public:
  GrowingRender(const TuneRender& render, uint64_t bytes) : render_(render), bytes_(bytes / 4 * 4) {}
  ~GrowingRender() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void rewind() { at_ = 0; }
  // Frames of the tune given so far (not counting the silence).
  uint64_t framesGiven() const { return framesGiven_.load(); }

  int read(int16_t* out, int frames) override {
    const size_t want = size_t(frames) * 4;
    size_t given = 0;
    // Whether the render was still going before the file's size was read:
    // a render that ends meanwhile has written all it will.
    const bool going = render_.rendering();
    if (fd_ < 0) {
      // The render's file is made once the synthesizer is ready; renamed
      // into place when done, which an open file does not notice.
      const std::string name = render_.ready() ? render_.path() : render_.growingFile();
      if (!name.empty()) fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    }
    struct stat info {};
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && info.st_size > 44) {
      const uint64_t written = std::min<uint64_t>(uint64_t(info.st_size - 44) / 4 * 4, bytes_);
      if (written > at_) {
        const ssize_t got = ::pread(fd_, out, size_t(std::min<uint64_t>(want, written - at_)), off_t(44 + at_));
        if (got > 0) given = size_t(got) / 4 * 4;
      }
    }
    at_ += given;
    framesGiven_ += given / 4;
    if (given < want && going && at_ < bytes_) {
      std::memset(reinterpret_cast<char*>(out) + given, 0, want - given);
      return frames;
    }
    return int(given / 4);
  }
  bool rendered() const override { return true; }

 private:
  const TuneRender& render_;
  uint64_t bytes_;  // the whole tune's sample bytes
  int fd_ = -1;
  uint64_t at_ = 0;
  std::atomic<uint64_t> framesGiven_{0};
};

// The tune on the live synthesizer.
class LiveMusic : public MusicSource {
 public:
  explicit LiveMusic(LiveTune* tune) : tune_(tune) {}
  int read(int16_t* out, int frames) override { return tune_->write(out, frames); }
  bool rendered() const override { return false; }

 private:
  LiveTune* tune_;
};

std::string sdlError() {
  const char* text = SDL_GetError();
  return text && *text ? text : "unknown error";
}

}  // namespace

struct MediaPlayer::Impl {
  enum class State { AtStart, Playing, Stopped, Finished };

  AudioOutput& output;
  int channel;
  MillisClock clock;
  std::string fileName;
  std::string problem;  // of the last open
  Kind kind = Kind::None;
  std::string midiBytes;          // the synthesizer reads the tune from here
  std::unique_ptr<TuneRender> render;  // the tune rendered once to a file
  std::unique_ptr<RenderedFile> renderedMusic;  // streams the rendered file
  std::unique_ptr<GrowingRender> growing;       // streams it while it is written
  std::unique_ptr<LiveTune> liveTune;           // the live synthesizer
  std::unique_ptr<LiveMusic> liveMusic;
  MusicSource* music = nullptr;   // the one of those two the tune plays from
  std::vector<int16_t> samples;   // a voice, in the mixer's format, once it has played
  // Until then the voice is left in its file: the name it was opened by,
  // and what its bytes were (length and a fingerprint).
  std::string voicePath;
  std::size_t voiceBytes = 0;
  std::string voicePrint;
  bool hasVoice = false;
  int64_t length = 0;
  State state = State::AtStart;
  int64_t held = 0;               // the position while not playing
  int64_t startedAt = 0;          // clock time at which position `held` played

  Impl(AudioOutput& o, int c, MillisClock k) : output(o), channel(c), clock(std::move(k)) {}

  bool open() const { return kind != Kind::None; }
  bool ownsMusicStream() const { return output.musicOwner == this; }

  // Whether the playing sound has come to its end by now.
  bool runOut() const {
    if (state != State::Playing) return state == State::Finished;
    if (held + (clock() - startedAt) >= length) return true;
    // A voice is over when its channel falls silent; the music is not (the
    // synthesizer rings on for seconds after its last note).
    if (kind == Kind::Voice && hasVoice) return !output.voicePlaying(channel);
    return false;
  }

  int64_t position() const {
    if (runOut()) return length;
    if (state == State::Playing) return held + (clock() - startedAt);
    return held;
  }

  // Brings the state up to date with the clock and the mixer.
  void settle() {
    if (state == State::Playing && runOut()) {
      state = State::Finished;
      held = length;
    }
  }

  void haltSound() {
    if (kind == Kind::Music && music && ownsMusicStream()) {
      output.haltMusic();
      output.musicOwner = nullptr;
    }
    if (kind == Kind::Voice && hasVoice) output.haltVoice(channel);
  }

  // The live synthesizer ready to play, loaded the first time the tune
  // plays before its render is ready.
  bool startLive(std::string& problem) {
    if (liveTune) return true;
    const SynthApi* api = synthApi(problem);
    if (!api) return false;
    LiveTune* tune = api->startTune(midiBytes, output.soundFont(), output.frequency(), problem);
    if (!tune) return false;
    liveTune.reset(tune);
    liveMusic = std::make_unique<LiveMusic>(liveTune.get());
    return true;
  }

  // The render as it is written while it is under way, the rendered file
  // once it is ready, from the next start of the tune (never in the middle
  // of it); the live synthesizer when there is no render.
  void chooseMusic() {
    if (kind != Kind::Music || renderedMusic || !output.mixerOpen()) return;
    if (render && render->ready()) {
      auto file = std::make_unique<RenderedFile>();
      if (file->open(render->path())) {
        const bool wasLive = liveTune != nullptr;
        renderedMusic = std::move(file);
        music = renderedMusic.get();
        growing.reset();
        liveMusic.reset();
        liveTune.reset();
        midiBytes.clear();
        midiBytes.shrink_to_fit();
        // The live synthesizer's soundfont (megabytes) goes back to the system.
        if (wasLive) ::malloc_trim(0);
        return;
      }
    }
    if (growing && render && render->rendering()) return;  // still written: streamed again from its start
    if (growing) {
      // The render failed: the live synthesizer from here on.
      if (music == growing.get()) music = nullptr;
      growing.reset();
    }
    if (!music && render && render->rendering()) {
      const uint64_t bytes = uint64_t(length) * uint64_t(output.frequency()) / 1000 * 4;
      growing = std::make_unique<GrowingRender>(*render, bytes);
      music = growing.get();
      return;
    }
    if (!music && !midiBytes.empty()) {
      std::string problem;
      if (startLive(problem)) music = liveMusic.get();
    }
  }

  // A render that failed before the stream gave a single sample of it: the
  // live synthesizer plays the tune from its start at once, rather than
  // silence until the tune's next start (the music loop asks atEnd twice a
  // second, which brings this about).
  void followRender() {
    if (!growing || music != growing.get() || !render || !render->failed() || state != State::Playing) return;
    if (!ownsMusicStream() || output.musicPaused() || growing->framesGiven() > 0) return;
    output.haltMusic();
    music = nullptr;
    growing.reset();
    std::string problem;
    if (!startLive(problem)) return;
    music = liveMusic.get();
    output.playMusic(music);
    held = 0;
    startedAt = clock();
  }

  void startFromBeginning() {
    haltSound();
    chooseMusic();
    if (kind == Kind::Music && music) {
      // The mixer has one music stream: whoever played on it last is halted
      // and stands at its start.
      if (output.musicOwner) {
        auto* other = static_cast<Impl*>(output.musicOwner);
        other->state = State::AtStart;
        other->held = 0;
      }
      output.haltMusic();
      // Off the stream now, so the device's thread no longer reads it.
      if (renderedMusic) renderedMusic->rewind();
      if (growing && music == growing.get()) growing->rewind();
      if (music == liveMusic.get()) liveTune->restart();
      output.playMusic(music);
      output.musicOwner = this;
    }
    if (kind == Kind::Voice && hasVoice) {
      convertVoice();
      output.playVoice(channel, &samples);
    }
    held = 0;
    state = State::Playing;
    startedAt = clock();
  }

  void resume() {
    bool resumed = false;
    if (kind == Kind::Music && music && ownsMusicStream() && output.musicPaused()) {
      output.resumeMusic();
      resumed = true;
    }
    if (kind == Kind::Voice && hasVoice && output.voicePaused(channel)) {
      output.resumeVoice(channel);
      resumed = true;
    }
    if (!resumed && (music || hasVoice)) {
      // The sound was taken from the mixer meanwhile; what can be played is
      // its beginning.
      startFromBeginning();
      return;
    }
    state = State::Playing;
    startedAt = clock();
  }

  void play() {
    if (!open()) return;
    settle();
    switch (state) {
      case State::Playing: return;  // still sounding: goes on
      case State::AtStart:
      case State::Finished: startFromBeginning(); return;
      case State::Stopped: resume(); return;
    }
  }

  void stop() {
    if (!open()) return;
    settle();
    if (state == State::Playing) {
      held = position();
      state = State::Stopped;
    }
    // Also silences the synthesizer's tail after the tune has run out.
    if (kind == Kind::Music && music && ownsMusicStream()) output.pauseMusic();
    if (kind == Kind::Voice && hasVoice) output.pauseVoice(channel);
  }

  void rewind() {
    if (!open()) return;
    haltSound();
    state = State::AtStart;
    held = 0;
  }

  void close() {
    haltSound();
    music = nullptr;
    renderedMusic.reset();
    growing.reset();
    liveMusic.reset();
    liveTune.reset();
    samples.clear();
    samples.shrink_to_fit();
    voicePath.clear();
    voiceBytes = 0;
    hasVoice = false;
    render.reset();
    midiBytes.clear();
    kind = Kind::None;
    length = 0;
    state = State::AtStart;
    held = 0;
  }

  bool openMusic(std::string bytes, std::string& problem) {
    MidiSummary summary;
    if (!parseMidi(bytes, summary, problem)) return false;
    if (output.mixerOpen() && output.soundFont().empty()) return fail(problem, kNoSoundFont);
    length = summary.lengthMs;
    if (!output.mixerOpen()) return true;
    midiBytes = std::move(bytes);
    if (TuneRender::enabled()) {
      // Nothing is synthesized yet: the render starts on its own thread (or
      // finds the tune rendered before) and the live synthesizer only loads
      // if the tune must play before it is ready.
      render = std::make_unique<TuneRender>(midiBytes, summary.lengthMs, output.soundFont(), output.frequency());
      return true;
    }
    std::string why;
    if (!startLive(why)) {
      midiBytes.clear();
      return fail(problem, "the MIDI synthesizer cannot play it (" + why + ")");
    }
    music = liveMusic.get();
    return true;
  }

  bool openVoice(std::string& bytes, std::string& problem) {
    // SDL would decode other formats as a voice; a ".wav" must be wave
    // audio, and is cut to the samples it really holds.
    WaveSummary wave;
    if (!checkWave(bytes, wave, problem)) return false;
    std::vector<int16_t> converted;
    if (!decodeVoice(bytes, output.mixerOpen() ? &converted : nullptr, problem)) return false;
    if (!output.mixerOpen()) return true;
    hasVoice = true;
    length = int64_t(converted.size() / 2) * 1000 / output.frequency();
    // Left in its file until the voice first plays (the title never plays
    // one, a round only some); then read again, and played only if it is
    // still what was checked now.
    voicePath = fileName;
    voiceBytes = bytes.size();
    voicePrint = contentHash(bytes);
    return true;
  }

  // The voice's file decoded and, when `into` is given, converted into the
  // mixer's format; without it only checked, and `length` set.
  bool decodeVoice(const std::string& bytes, std::vector<int16_t>* into, std::string& problem) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return fail(problem, "it cannot be read (" + sdlError() + ")");
    SDL_AudioSpec wavFormat;
    Uint8* decoded = nullptr;
    Uint32 size = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &decoded, &size))
      return fail(problem, "it is not a playable WAVE file (" + sdlError() + ")");
    const int frameBytes = int(SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * wavFormat.channels;
    if (!into) {
      // Without any mixer the file is still decoded, to check it.
      length = frameBytes > 0 && wavFormat.freq > 0 ? int64_t(size / frameBytes) * 1000 / wavFormat.freq : 0;
      SDL_FreeWAV(decoded);
      return true;
    }
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, 2,
                                        output.frequency());
    if (built < 0) {
      SDL_FreeWAV(decoded);
      return fail(problem, "it is not a playable WAVE file (" + sdlError() + ")");
    }
    std::vector<uint8_t> work(size_t(size) * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), decoded, size);
    SDL_FreeWAV(decoded);
    int converted = int(size);
    if (built > 0) {
      cvt.buf = work.data();
      cvt.len = int(size);
      if (SDL_ConvertAudio(&cvt) != 0) return fail(problem, "it is not a playable WAVE file (" + sdlError() + ")");
      converted = cvt.len_cvt;
    }
    into->assign(reinterpret_cast<const int16_t*>(work.data()),
                 reinterpret_cast<const int16_t*>(work.data()) + converted / 4 * 2);
    return true;
  }

  // The voice in the mixer's format, converted the first time it plays (the
  // same conversion as at its open, which checked it) and kept from then on.
  // A file changed or gone since leaves the voice silent.
  void convertVoice() {
    if (voicePath.empty()) return;
    std::string problem, bytes;
    MediaKind what = MediaKind::None;
    const bool asChecked = readNamedMediaFile(voicePath, what, bytes, problem) && bytes.size() == voiceBytes &&
                           contentHash(bytes) == voicePrint;
    if (!asChecked || !decodeVoice(bytes, &samples, problem)) samples.clear();
    voicePath.clear();
  }

  bool openFile(std::string& error) {
    close();
    std::string problem, bytes;
    MediaKind what = MediaKind::None;
    bool ok = readNamedMediaFile(fileName, what, bytes, problem);
    const Kind wanted = what == MediaKind::Music ? Kind::Music : what == MediaKind::Voice ? Kind::Voice : Kind::None;
    if (ok) ok = wanted == Kind::Music ? openMusic(std::move(bytes), problem) : openVoice(bytes, problem);
    this->problem = ok ? std::string() : problem;
    if (!ok) {
      close();
      error = cannotOpen(fileName, problem);
      return false;
    }
    kind = wanted;
    return true;
  }
};

MediaPlayer::MediaPlayer(AudioOutput& output, int channel, MillisClock clock)
    : impl_(std::make_unique<Impl>(output, channel, std::move(clock))) {}

MediaPlayer::~MediaPlayer() { impl_->close(); }

void MediaPlayer::setFileName(const std::string& path) { impl_->fileName = path; }
const std::string& MediaPlayer::fileName() const { return impl_->fileName; }
bool MediaPlayer::open(std::string& error) { return impl_->openFile(error); }
const std::string& MediaPlayer::problem() const { return impl_->problem; }
void MediaPlayer::close() { impl_->close(); }
bool MediaPlayer::isOpen() const { return impl_->open(); }
MediaPlayer::Kind MediaPlayer::kind() const { return impl_->kind; }
void MediaPlayer::play() {
  impl_->play();
  impl_->output.pauseWhenSilent();
}
void MediaPlayer::stop() {
  impl_->stop();
  impl_->output.pauseWhenSilent();
}
void MediaPlayer::rewind() {
  impl_->rewind();
  impl_->output.pauseWhenSilent();
}
int64_t MediaPlayer::positionMs() const { return impl_->open() ? impl_->position() : 0; }
int64_t MediaPlayer::lengthMs() const { return impl_->length; }
bool MediaPlayer::atEnd() const {
  // The music loop asks this twice a second: a voice that has died away
  // since lets the device rest.
  impl_->output.pauseWhenSilent();
  impl_->followRender();
  return impl_->open() && impl_->runOut();
}
void MediaPlayer::waitForRender() {
  if (impl_->render) impl_->render->wait();
}
bool MediaPlayer::playsRenderedMusic() const { return impl_->renderedMusic != nullptr; }
bool MediaPlayer::isPlaying() const {
  return impl_->open() && impl_->state == Impl::State::Playing && !impl_->runOut();
}

}  // namespace rindel::sound
