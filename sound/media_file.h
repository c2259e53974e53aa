#pragma once
// The checks every sound file passes before it is played, free of SDL: the
// program makes them itself while the sound layer is still loading, so a
// file the game cannot play is refused at once, with the same words.
#include <cstdint>
#include <string>

namespace rindel::sound {

// How large a file each kind may be: reading a far larger one whole would
// only fill memory (a 200 MB "tune" costs gigabytes once synthesized).
constexpr uintmax_t kMaxTuneBytes = 4u << 20;
constexpr uintmax_t kMaxVoiceBytes = 8u << 20;

enum class MediaKind { None, Music, Voice };

// ".mid" music and ".wav" voices, by the extension in any case.
MediaKind mediaKindOf(const std::string& path);

// Reads the whole file, at most the bound of its kind (the game's tune is
// about 11 KB and its voices under 64 KB; a file far beyond these is not one
// of them), or says why it cannot.
bool readMediaFile(const std::string& path, MediaKind kind, std::string& bytes, std::string& problem);
// The same, after the checks of the name every open makes first: a name is
// given, and it names music (".mid") or a voice (".wav"); `kind` says which.
bool readNamedMediaFile(const std::string& path, MediaKind& kind, std::string& bytes, std::string& problem);

// The General MIDI soundfont the music is played with: Debian's TimGM6mb at
// its standard path, else one the system names (SDL_SOUNDFONTS, the
// default-GM alternative, FluidR3). Empty when there is none.
std::string findSoundFont();

// Everything an open checks before it decodes: the name, the kind, the
// size, the file's own structure and, for music, that a soundfont is there
// to play it with. False with `error` the message the player gives
// ("Cannot open the sound file ...").
bool checkMediaFile(const std::string& path, std::string& error);
// The same, also giving what is wrong without the file's name.
bool checkMediaFile(const std::string& path, std::string& error, std::string& problem);

// The player's message for a file it cannot open.
std::string cannotOpen(const std::string& path, const std::string& problem);
// The part of it when no soundfont can play a tune.
extern const char* const kNoSoundFont;

}  // namespace rindel::sound
