// Files no player should trust: far too large, links that loop, devices,
// and wave files whose header promises more sound than they hold. Each is
// refused (or played as far as it goes) with a message naming the file,
// without reading more than the bound into memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "sound/sound_bank.h"
#include "sound/wave_file.h"
#include "tests/sound/sound_test_util.h"

namespace rindel::sound {
namespace {

using namespace test;
using rindel::SoundPlayer;

std::string le32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
  return out;
}

// The wave header's data size is overwritten with `claimed`.
std::string withClaimedData(std::string wav, uint32_t claimed) {
  const size_t at = wav.find("data");
  wav.replace(at + 4, 4, le32(claimed));
  return wav;
}

TEST(HostileMedia, IsRefusedWithTheFileAndTheReason) {
  preferDummyAudio();
  ScratchDir dir;
  SoundBank bank;
  // Sparse files: the size is refused before a byte is read.
  const auto sized = [&](const std::string& name, uintmax_t bytes) {
    const std::string path = dir.write(name, "MThd");
    std::filesystem::resize_file(path, bytes);
    return path;
  };
  std::filesystem::create_symlink(dir.path("loop-b.mid"), dir.path("loop-a.mid"));
  std::filesystem::create_symlink(dir.path("loop-a.mid"), dir.path("loop-b.mid"));
  std::filesystem::create_symlink(dir.path("nowhere.wav"), dir.path("dangling.wav"));
  ASSERT_EQ(mkfifo(dir.path("pipe.wav").c_str(), 0600), 0);
  const struct {
    SoundPlayer player;
    std::string path;
    const char* reason;
  } cases[] = {
      {SoundPlayer::Music, sized("huge.mid", 200u << 20), "is 200 MB, larger than the 4 MB"},
      {SoundPlayer::Music, sized("big.mid", (4u << 20) + 1), "is 4096 KB, larger than the 4 MB"},
      {SoundPlayer::Player1Voice, sized("huge.wav", 50u << 20), "is 50 MB, larger than the 8 MB"},
      {SoundPlayer::Music, dir.path("loop-a.mid"), "loop of symbolic links"},
      {SoundPlayer::Player1Voice, dir.path("dangling.wav"), "does not exist"},
      {SoundPlayer::Player1Voice, dir.path("pipe.wav"), "not a plain file"},
      {SoundPlayer::Player1Voice, dir.write("nodata.wav", sineWav(0)), "holds no sound"},
      {SoundPlayer::Player1Voice, dir.write("fmtcut.wav", sineWav(50).substr(0, 30)), "format chunk is cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(bank.open(c.player, c.path, error));
    EXPECT_NE(error.find("\"" + c.path + "\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_FALSE(bank.isOpen(c.player));
  }
}

// A voice cut off after its header plays what is there: its length is that
// of the samples present, whatever the header said.
TEST(HostileMedia, AWaveCutShortPlaysWhatItHolds) {
  preferDummyAudio();
  ScratchDir dir;
  SoundBank bank;
  const std::string full = sineWav(200);
  const struct {
    const char* name;
    std::string bytes;
    int64_t lengthMs;
  } cases[] = {
      {"claims-4gb.wav", withClaimedData(full, 0xFFFFFFFFu), 200},
      {"half-there.wav", full.substr(0, full.size() / 2 + 22), 100},
      {"odd-byte-cut.wav", full.substr(0, full.size() - 1), 199},
      {"riff-too-big.wav", full.substr(0, 4) + le32(0x7FFFFFF0u) + full.substr(8), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_TRUE(bank.open(SoundPlayer::Player1Voice, dir.write(c.name, c.bytes), error)) << error;
    EXPECT_NEAR(double(bank.lengthMs(SoundPlayer::Player1Voice)), double(c.lengthMs), 1.0);
  }
}

// The header check alone: what it keeps of the file and what it refuses.
TEST(WaveCheck, CutsTheSamplesToTheFileAndRefusesBrokenHeaders) {
  const std::string full = sineWav(100, 8000);  // 800 samples, 1600 bytes
  const std::string fmtChunk = full.substr(12, 24);
  const std::string dataChunk = full.substr(36);
  const struct {
    const char* name;
    std::string bytes;
    bool ok;
    uint32_t dataBytes;
    bool truncated;
    const char* problem;
  } cases[] = {
      {"whole", full, true, 1600, false, ""},
      {"claims more", withClaimedData(full, 5000), true, 1600, true, ""},
      {"cut in the samples", full.substr(0, 44 + 700), true, 700, true, ""},
      {"a chunk before fmt", "RIFF" + le32(0) + "WAVE" + "LIST" + le32(3) + "abc" + std::string(1, '\0') + fmtChunk +
                                 dataChunk,
       true, 1600, false, ""},
      {"trailing chunks dropped", full + "LIST" + le32(100000), true, 1600, false, ""},
      {"not riff", "RIFX" + full.substr(4), false, 0, false, "not a WAVE file"},
      {"data before fmt", full.substr(0, 12) + dataChunk + fmtChunk, false, 0, false, "before their format"},
      {"no fmt", full.substr(0, 12) + dataChunk, false, 0, false, "before their format"},
      {"no data", full.substr(0, 36), false, 0, false, "holds no sound data"},
      {"a chunk runs out", full.substr(0, 12) + "LIST" + le32(0xFFFFFFF0u) + "x", false, 0, false, "cut short"},
      {"zero channels", full.substr(0, 22) + std::string(2, '\0') + full.substr(24), false, 0, false, "channels"},
      {"zero rate", full.substr(0, 24) + le32(0) + full.substr(28), false, 0, false, "sample rate"},
      {"empty data", full.substr(0, 40) + le32(0), false, 0, false, "holds no sound"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.bytes;
    WaveSummary summary;
    std::string problem;
    ASSERT_EQ(checkWave(bytes, summary, problem), c.ok) << problem;
    if (!c.ok) {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      continue;
    }
    EXPECT_EQ(summary.dataBytes, c.dataBytes);
    EXPECT_EQ(summary.truncated, c.truncated);
    // What is handed to the decoder is consistent: the sizes in the header
    // fit the bytes kept.
    EXPECT_LE(bytes.size(), c.bytes.size());
    EXPECT_EQ(uint64_t(uint8_t(bytes[4])) | uint64_t(uint8_t(bytes[5])) << 8 | uint64_t(uint8_t(bytes[6])) << 16 |
                  uint64_t(uint8_t(bytes[7])) << 24,
              bytes.size() - 8);
  }
}

}  // namespace
}  // namespace rindel::sound
