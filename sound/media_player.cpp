#include "sound/media_player.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sound/midi_file.h"
#include "sound/tune_render.h"
#include "sound/wave_file.h"

namespace rindel::sound {
namespace {

bool fail(std::string& problem, std::string text) {
  problem = std::move(text);
  return false;
}

std::string lowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

// How large a file each kind may be. The game's tune is about 11 KB and its
// voices under 64 KB; a file far beyond these is not one of them, and
// reading it whole would only fill memory (a 200 MB "tune" costs gigabytes
// once synthesized).
constexpr uintmax_t kMaxTuneBytes = 4u << 20;
constexpr uintmax_t kMaxVoiceBytes = 8u << 20;

std::string sizeInWords(uintmax_t bytes) {
  if (bytes >= (10u << 20) || (bytes >= (1u << 20) && bytes % (1u << 20) == 0)) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (10u << 10)) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

// Reads the whole file, at most `limit` bytes of it, or says why it cannot.
bool readFile(const std::string& path, uintmax_t limit, std::string& bytes, std::string& problem) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec == std::errc::too_many_symbolic_link_levels)
    return fail(problem, "its name is a loop of symbolic links that leads to no file");
  if (!fs::exists(status)) return fail(problem, "the file does not exist");
  if (fs::is_directory(status)) return fail(problem, "it is a folder, not a file");
  // A device or a pipe could be read forever (or block the game).
  if (!fs::is_regular_file(status)) return fail(problem, "it is not a plain file");
  const uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > limit)
    return fail(problem, "the file is " + sizeInWords(size) + ", larger than the " + sizeInWords(limit) +
                             " a game sound may be");
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(problem, std::string("the file cannot be read (") + std::strerror(errno) + ")");
  // Read by blocks up to the bound: a pipe or a file that grows while it is
  // read is held to it too.
  bytes.clear();
  char block[1 << 16];
  while (in) {
    in.read(block, sizeof block);
    bytes.append(block, size_t(in.gcount()));
    if (bytes.size() > limit)
      return fail(problem, "the file is larger than the " + sizeInWords(limit) + " a game sound may be");
  }
  if (in.bad()) return fail(problem, "the file cannot be read");
  if (bytes.empty()) return fail(problem, "the file is empty");
  return true;
}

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
  bool musicRendered = false;     // `music` streams the rendered file
  Mix_Music* music = nullptr;
  Mix_Chunk* chunk = nullptr;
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
    if (kind == Kind::Voice && chunk) return Mix_Playing(channel) == 0;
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
      Mix_ResumeMusic();
      Mix_HaltMusic();
      output.musicOwner = nullptr;
    }
    if (kind == Kind::Voice && chunk) {
      Mix_Resume(channel);
      Mix_HaltChannel(channel);
    }
  }

  // The live synthesizer until the rendered file is ready, then the file,
  // from the next start of the tune (never in the middle of it).
  void chooseMusic() {
    if (kind != Kind::Music || musicRendered || !output.mixerOpen()) return;
    if (render && render->ready()) {
      if (Mix_Music* file = Mix_LoadMUS(render->path().c_str())) {
        const bool wasLive = music != nullptr;
        if (music) Mix_FreeMusic(music);
        music = file;
        musicRendered = true;
        midiBytes.clear();
        midiBytes.shrink_to_fit();
        // The live synthesizer's soundfont (megabytes) goes back to the system.
        if (wasLive) ::malloc_trim(0);
        return;
      }
    }
    if (!music && !midiBytes.empty()) {
      synthesizeOnOneThread();
      SDL_RWops* rw = SDL_RWFromConstMem(midiBytes.data(), int(midiBytes.size()));
      music = rw ? Mix_LoadMUSType_RW(rw, MUS_MID, 1) : nullptr;
    }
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
      Mix_HaltMusic();
      if (Mix_PlayMusic(music, 0) == 0) output.musicOwner = this;
    }
    if (kind == Kind::Voice && chunk) Mix_PlayChannel(channel, chunk, 0);
    held = 0;
    state = State::Playing;
    startedAt = clock();
  }

  void resume() {
    bool resumed = false;
    if (kind == Kind::Music && music && ownsMusicStream() && Mix_PausedMusic()) {
      Mix_ResumeMusic();
      resumed = true;
    }
    if (kind == Kind::Voice && chunk && Mix_Paused(channel)) {
      Mix_Resume(channel);
      resumed = true;
    }
    if (!resumed && (music || chunk)) {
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
    if (kind == Kind::Music && music && ownsMusicStream()) Mix_PauseMusic();
    if (kind == Kind::Voice && chunk) Mix_Pause(channel);
  }

  void rewind() {
    if (!open()) return;
    haltSound();
    state = State::AtStart;
    held = 0;
  }

  void close() {
    haltSound();
    if (music) Mix_FreeMusic(music);
    if (chunk) Mix_FreeChunk(chunk);
    music = nullptr;
    chunk = nullptr;
    render.reset();
    musicRendered = false;
    midiBytes.clear();
    kind = Kind::None;
    length = 0;
    state = State::AtStart;
    held = 0;
  }

  bool openMusic(std::string bytes, std::string& problem) {
    MidiSummary summary;
    if (!parseMidi(bytes, summary, problem)) return false;
    if (output.mixerOpen() && TuneRender::enabled() && !output.soundFont().empty()) {
      // Nothing is synthesized yet: the render starts on its own thread and
      // the live synthesizer only loads if the tune must play before it is
      // ready.
      length = summary.lengthMs;
      render = std::make_unique<TuneRender>(bytes, summary.lengthMs, output.soundFont(), output.frequency());
      midiBytes = std::move(bytes);
      return true;
    }
    if (output.mixerOpen()) {
      synthesizeOnOneThread();
      midiBytes = std::move(bytes);
      SDL_RWops* rw = SDL_RWFromConstMem(midiBytes.data(), int(midiBytes.size()));
      music = rw ? Mix_LoadMUSType_RW(rw, MUS_MID, 1) : nullptr;
      if (!music) {
        problem = "the MIDI synthesizer cannot play it (" + sdlError() + ")";
        if (output.soundFont().empty()) problem += "; no General MIDI soundfont is installed (timgm6mb-soundfont)";
        midiBytes.clear();
        return false;
      }
    }
    length = summary.lengthMs;
    return true;
  }

  bool openVoice(std::string& bytes, std::string& problem) {
    // SDL_mixer would decode other formats (even a MIDI tune) as a voice;
    // a ".wav" must be wave audio, and is cut to the samples it really holds.
    WaveSummary wave;
    if (!checkWave(bytes, wave, problem)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return fail(problem, "it cannot be read (" + sdlError() + ")");
    if (output.mixerOpen()) {
      chunk = Mix_LoadWAV_RW(rw, 1);
      if (!chunk) return fail(problem, "it is not a playable WAVE file (" + sdlError() + ")");
      const int64_t frames = output.bytesPerFrame() > 0 ? chunk->alen / output.bytesPerFrame() : 0;
      length = output.frequency() > 0 ? frames * 1000 / output.frequency() : 0;
      return true;
    }
    // Without any mixer the file is still decoded, to check it.
    SDL_AudioSpec wavFormat;
    Uint8* samples = nullptr;
    Uint32 size = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &samples, &size))
      return fail(problem, "it is not a playable WAVE file (" + sdlError() + ")");
    const int frameBytes = int(SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * wavFormat.channels;
    length = frameBytes > 0 && wavFormat.freq > 0 ? int64_t(size / frameBytes) * 1000 / wavFormat.freq : 0;
    SDL_FreeWAV(samples);
    return true;
  }

  bool openFile(std::string& error) {
    close();
    std::string problem;
    const std::string ext = lowerExtension(fileName);
    const Kind wanted = ext == ".mid" ? Kind::Music : ext == ".wav" ? Kind::Voice : Kind::None;
    std::string bytes;
    bool ok = false;
    if (fileName.empty()) {
      problem = "no file name was given";
    } else if (wanted == Kind::None) {
      problem = "only \".mid\" music and \".wav\" voices can be played";
    } else if (readFile(fileName, wanted == Kind::Music ? kMaxTuneBytes : kMaxVoiceBytes, bytes, problem)) {
      ok = wanted == Kind::Music ? openMusic(std::move(bytes), problem) : openVoice(bytes, problem);
    }
    this->problem = ok ? std::string() : problem;
    if (!ok) {
      close();
      error = "Cannot open the sound file \"" + fileName + "\": " + problem + ".";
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
  return impl_->open() && impl_->runOut();
}
void MediaPlayer::waitForRender() {
  if (impl_->render) impl_->render->wait();
}
bool MediaPlayer::playsRenderedMusic() const { return impl_->musicRendered; }
bool MediaPlayer::isPlaying() const {
  return impl_->open() && impl_->state == Impl::State::Playing && !impl_->runOut();
}

}  // namespace rindel::sound
