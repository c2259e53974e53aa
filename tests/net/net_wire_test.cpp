// The message format: what goes out comes back the same, and whatever else
// arrives is refused with a reason, never read past its end.
#include <gtest/gtest.h>

#include "net/wire.h"

namespace rindel::net {
namespace {

// A Step with one tick of `inputs` (and an acknowledgement and a hash).
Message tickWith(std::vector<Input> inputs, uint32_t tick = 7) {
  Message m;
  m.type = Message::Type::Step;
  m.sequence = 3;
  m.ack = 5;
  m.tick = tick;
  // The braces always make exactly one tick, even from an empty list, so tickWith({}) encodes one
  // tick holding zero inputs rather than no ticks.
  m.ticks = {std::move(inputs)};
  m.hashTick = 10;
  // All eight bytes differ and the top bit is set, so a lost half, a swapped byte or a sign slip
  // changes the value.
  m.hash = 0xfedcba9876543210ull;
  return m;
}

// The order matters: the forged-field test takes the Welcome as element 1 and the Refuse as
// element 2, so new messages belong at the end.
std::vector<Message> wellFormed() {
  std::vector<Message> all;
  Message hello;
  hello.type = Message::Type::Hello;
  hello.version = "1.0";
  // Larger than 32 bits can hold (4294967295), so a clock cut to four bytes would not compare
  // equal.
  hello.clockMs = 123456789012;
  all.push_back(hello);
  Message welcome;
  welcome.type = Message::Type::Welcome;
  welcome.version = "1.0";
  welcome.clockMs = 6000;
  welcome.delay = 10;
  // Cells run '1' to '9' and start over, so cell 9 is '1' again; neighbours differ, which exposes
  // a shifted grid.
  for (size_t i = 0; i < welcome.grid.size(); ++i) welcome.grid[i] = std::string(1, static_cast<char>('1' + i % 9));
  welcome.grid[5] = "";
  welcome.psc = "99999";
  welcome.ptm = "95";
  all.push_back(welcome);
  Message refuse;
  refuse.type = Message::Type::Refuse;
  refuse.text = "version mismatch";
  all.push_back(refuse);
  all.push_back(tickWith({}));
  Input custom{Input::Kind::Stage, 15, std::vector<std::string>(48, "3")};
  custom.customGrid[47] = "";
  // The tick 4000000000 is above 2147483647, so passing it through a signed 32-bit number would
  // show.
  all.push_back(tickWith({{Input::Kind::Key, 'a', {}}, {Input::Kind::Stage, 4, {}}, {Input::Kind::DialogOk, 0, {}},
                          {Input::Kind::Leave, 0, {}}},
                         4000000000u));
  all.push_back(tickWith({{Input::Kind::Key, 'a', {}}, custom}));
  Message several = tickWith({}, 1);
  // Empty ticks on both sides of the key check that it stays in the second tick, tick 2 here.
  several.ticks = {{}, {{Input::Kind::Key, '4', {}}}, {}};
  all.push_back(several);
  // Tick 0 is accepted only because the list of ticks is emptied as well; the forged-field test
  // expects tick 0 with a tick attached to be refused.
  Message quiet = tickWith({});
  quiet.tick = 0;
  quiet.ticks.clear();
  quiet.hashTick = 0;
  all.push_back(quiet);
  Message desync;
  desync.type = Message::Type::Desync;
  desync.tick = 30;
  desync.hash = 1;
  all.push_back(desync);
  Message ping;
  ping.type = Message::Type::Ping;
  all.push_back(ping);
  return all;
}

TEST(NetWire, EveryMessageComesBackAsItWasSent) {
  for (const Message& sent : wellFormed()) {
    const std::vector<uint8_t> bytes = encode(sent);
    Message got;
    const auto error = decode(bytes.data(), bytes.size(), got);
    ASSERT_FALSE(error) << "type " << int(sent.type) << ": " << *error;
    // Encoding the result again also covers what is not compared below, such as the version, delay
    // and refusal text.
    EXPECT_EQ(encode(got), bytes);
    EXPECT_EQ(got.type, sent.type);
    EXPECT_EQ(got.tick, sent.tick);
    EXPECT_EQ(got.ticks, sent.ticks);
    EXPECT_EQ(got.sequence, sent.sequence);
    EXPECT_EQ(got.ack, sent.ack);
    EXPECT_EQ(got.hashTick, sent.hashTick);
    EXPECT_EQ(got.grid, sent.grid);
    EXPECT_EQ(got.clockMs, sent.clockMs);
    EXPECT_EQ(got.hash, sent.hash);
  }
}

TEST(NetWire, EveryCutShortPacketIsRefused) {
  // Every prefix of every message, and every message with a byte too many.
  for (const Message& sent : wellFormed()) {
    const std::vector<uint8_t> bytes = encode(sent);
    // Starts at 0, the empty packet, and stops one byte short of the whole message.
    for (size_t n = 0; n < bytes.size(); ++n) {
      Message got;
      EXPECT_TRUE(decode(bytes.data(), n, got)) << "type " << int(sent.type) << " cut to " << n;
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    Message got;
    const auto error = decode(longer.data(), longer.size(), got);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("stray"), std::string::npos) << *error;
  }
}

TEST(NetWire, ForgedFieldsAreRefusedWithTheirReason) {
  // Takes the bytes by value, so each case damages its own copy; at() throws if an offset falls
  // outside the packet.
  auto withByte = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes.at(at) = value;
    return bytes;
  };
  const std::vector<uint8_t> emptyTick = encode(tickWith({}));
  const std::vector<uint8_t> stageTick = encode(tickWith({{Input::Kind::Stage, 4, {}}}));
  const std::vector<uint8_t> okTick = encode(tickWith({{Input::Kind::DialogOk, 0, {}}}));
  // With the first tick forged to 0xffffffff, the second would be 4294967296, which no longer fits
  // in 32 bits.
  Message twoTicks = tickWith({});
  twoTicks.ticks.push_back({});
  Message welcome = wellFormed()[1];
  const std::vector<uint8_t> welcomeBytes = encode(welcome);
  // Four header bytes, one length byte, the version's text and eight clock bytes: with "1.0" that
  // is 4 + 1 + 3 + 8 = 16, so the first cell's length byte is at 17.
  const size_t delayAt = 4 + 1 + welcome.version.size() + 8;
  const size_t firstCellAt = delayAt + 1;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // Offsets in a Step: 2 is the format, 3 the type, 12 to 15 the first tick, 16 the number of
  // ticks, 17 the number of inputs in the first, 18 and 19 the first input's kind and value. The
  // tick's four bytes are all set alike, so these cases don't depend on byte order.
  const Case cases[] = {
      {"another program's packet", {'X', 'Y', 1, 7}, "not a Rindel packet"},
      {"an older format", withByte(emptyTick, 2, 1), "format 1"},
      {"an unknown message", withByte(emptyTick, 3, 99), "unknown message type 99"},
      {"too many ticks", withByte(emptyTick, 16, 17), "17 ticks in one step"},
      {"ticks from tick 0", withByte(withByte(withByte(withByte(emptyTick, 12, 0), 13, 0), 14, 0), 15, 0),
       "inputs for tick 0"},
      {"ticks past the last one", withByte(withByte(withByte(withByte(encode(twoTicks), 12, 0xff), 13, 0xff), 14, 0xff), 15, 0xff),
       "past the end of time"},
      {"too many inputs", withByte(emptyTick, 17, 200), "200 inputs"},
      {"an unknown input", withByte(okTick, 18, 9), "unknown input kind 9"},
      {"stage 0", withByte(stageTick, 19, 0), "stage 0 out of 1..15"},
      {"stage 16", withByte(stageTick, 19, 16), "stage 16 out of 1..15"},
      {"an OK with a value", withByte(okTick, 19, 5), "stray value"},
      {"two stages in one tick", encode(tickWith({{Input::Kind::Stage, 4, {}}, {Input::Kind::Stage, 5, {}}})),
       "two stages"},
      {"delay 0", withByte(welcomeBytes, delayAt, 0), "input delay 0"},
      {"delay 11", withByte(welcomeBytes, delayAt, 11), "input delay 11"},
      {"a grid cell of two characters", withByte(welcomeBytes, firstCellAt, 2), "at most 1"},
      {"a huge text length", withByte(encode(wellFormed()[2]), 4, 255), "at most 64"},
  };
  for (const Case& c : cases) {
    Message got;
    const auto error = decode(c.bytes.data(), c.bytes.size(), got);
    ASSERT_TRUE(error) << c.what;
    // Matching the reason shows that the forged field itself was caught, not some later damage it
    // caused.
    EXPECT_NE(error->find(c.reason), std::string::npos) << c.what << ": " << *error;
  }
}

TEST(NetWire, EachSideSendsOnlyItsOwnKeys) {
  for (uint8_t k : {'a', 'd', 's'}) {
    EXPECT_TRUE(validKeyFor(true, k));
    EXPECT_FALSE(validKeyFor(false, k));
  }
  for (uint8_t k : {'4', '6', '5'}) {
    EXPECT_TRUE(validKeyFor(false, k));
    EXPECT_FALSE(validKeyFor(true, k));
  }
  // The list holds plain chars; where char is signed, '\xff' is -1 and becomes 255 as a uint8_t.
  for (uint8_t k : {'A', 'x', '0', '\0', '\xff'}) {
    EXPECT_FALSE(validKeyFor(true, k));
    EXPECT_FALSE(validKeyFor(false, k));
  }
}

}  // namespace
}  // namespace rindel::net
