/*
 * Turns a Message into the bytes of one packet and back. encode() appends a type's fields to a
 * Writer in a fixed order and decode() takes them from a Reader in the same order, so a change to
 * one switch needs its twin in the other. The Reader remembers its first failure and yields zeros
 * from then on, which lets decode() read straight through and return that one reason at the end.
 * Limits are mostly enforced in decode(); encode() cuts long strings and two of the lists and
 * otherwise writes what it is given.
 */
#include "net/wire.h"

#include <algorithm>

#include "core/match/side_keys.h"

namespace rindel::net {
namespace {

// Writer::str() cuts at this length. It must stay below 256, because the length travels in one
// byte.
constexpr size_t kMaxString = 64;

class Writer {
 public:
  void u8(uint8_t v) { bytes.push_back(v); }
  // High byte first: 0x1234 goes out as 0x12, 0x34.
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v >> 8));
    u8(static_cast<uint8_t>(v));
  }
  void u32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) u8(static_cast<uint8_t>(v >> shift));
  }
  void rank(const Message::Rank& r) {
    u32(r.place);
    str(r.name);
    u16(r.rating);
    u16(r.rated);
  }
  void u64(uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) u8(static_cast<uint8_t>(v >> shift));
  }
  void str(const std::string& s) {
    // The cut counts bytes, not characters. Fields that decode() reads with a smaller limit, such
    // as a name of 24 bytes, are not cut to that limit here, so the caller has to keep to it.
    const size_t n = std::min(s.size(), kMaxString);
    u8(static_cast<uint8_t>(n));
    bytes.insert(bytes.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  }
  std::vector<uint8_t> bytes;
};

// Every read checks the bytes left first; the first failure is kept and
// later reads return zeros, so a short packet can never be read past its end.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t u8() {
    if (!need(1)) return 0;
    return data_[pos_++];
  }
  uint16_t u16() {
    // The high byte needs a statement of its own: C++ does not fix the order in which the operands
    // of | are evaluated, so two u8() calls in one expression could swap the bytes.
    const uint16_t high = u8();
    return static_cast<uint16_t>(high << 8 | u8());
  }
  Message::Rank rank() {
    Message::Rank out;
    out.place = u32();
    out.name = str(kMaxNameBytes);
    out.rating = u16();
    out.rated = u16();
    return out;
  }
  uint32_t u32() {
    uint32_t v = 0;
    // Asks for all four bytes at once, so a number cut short gives 0 and not a value made of its
    // first bytes.
    if (!need(4)) return 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | data_[pos_++];
    return v;
  }
  uint64_t u64() {
    uint64_t v = 0;
    if (!need(8)) return 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | data_[pos_++];
    return v;
  }
  std::string str(size_t maxLength) {
    const size_t n = u8();
    if (error) return {};
    // The limit is checked before the text is touched: with maxLength 5, a length byte of 6 fails
    // here even if six bytes follow.
    if (n > maxLength) {
      fail("a text of " + std::to_string(n) + " bytes where at most " + std::to_string(maxLength) + " fit");
      return {};
    }
    if (!need(n)) return {};
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  void fail(const std::string& why) {
    // The first reason is the real one; later checks may only be tripping over the zeros. A
    // Welcome that ends before its delay reports the early end, not an input delay of 0.
    if (!error) error = why;
  }
  bool atEnd() const { return pos_ == size_; }
  size_t left() const { return size_ - pos_; }

  std::optional<std::string> error;

 private:
  bool need(size_t n) {
    if (error) return false;
    // pos_ never passes size_, so this subtraction cannot wrap, whereas pos_ + n could for a huge
    // n.
    if (size_ - pos_ < n) {
      fail("the packet ends early");
      return false;
    }
    return true;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// No count is written, and readInput() always takes 48 cells after stage 15, so the grid must hold
// exactly 48. An empty cell still takes its length byte.
void writeGrid(Writer& w, const std::vector<std::string>& grid) {
  for (const std::string& cell : grid) w.str(cell);
}

// One input after its kind and value; false (the reader failed) when bad.
bool readInput(Reader& r, Input& in) {
  const uint8_t kind = r.u8();
  in.value = r.u8();
  if (kind < 1 || kind > 4) {
    r.fail("unknown input kind " + std::to_string(kind));
    return false;
  }
  in.kind = static_cast<Input::Kind>(kind);
  if (in.kind == Input::Kind::Stage) {
    if (in.value < 1 || in.value > 15) r.fail("stage " + std::to_string(in.value) + " out of 1..15");
    if (in.value == 15) {
      in.customGrid.resize(48);
      for (std::string& cell : in.customGrid) cell = r.str(1);
    }
  } else if (in.kind != Input::Kind::Key && in.value != 0) {
    // Only a key or a stage has a value; the other kinds must carry 0. A key's value passes
    // unchecked here, and validKeyFor() tells whether it suits a side.
    r.fail("an input with a stray value");
  }
  return !r.error;
}

void writeInputs(Writer& w, const std::vector<Input>& inputs) {
  // The count is one byte and is not clamped, so callers must keep to kMaxInputsPerTick;
  // readInputs() refuses more.
  w.u8(static_cast<uint8_t>(inputs.size()));
  for (const Input& in : inputs) {
    w.u8(static_cast<uint8_t>(in.kind));
    w.u8(in.value);
    if (in.kind == Input::Kind::Stage && in.value == 15) writeGrid(w, in.customGrid);
  }
}

// With one stage at most, a tick takes no more than 1 + 31 * 2 + 98 = 161 bytes, the 98 being a
// stage 15 with 48 cells of two bytes each. Were 32 such stages allowed, it could reach 3137, far
// over kMaxStepBytes. A count over the limit sets the error, so the loop then reads nothing.
std::vector<Input> readInputs(Reader& r) {
  std::vector<Input> inputs;
  const size_t count = r.u8();
  if (count > kMaxInputsPerTick) r.fail(std::to_string(count) + " inputs in one tick");
  bool stageChosen = false;
  for (size_t i = 0; i < count && !r.error; ++i) {
    Input in;
    if (!readInput(r, in)) break;
    if (in.kind == Input::Kind::Stage) {
      // One choice of stage per tick keeps a tick, and so a Step, small.
      if (stageChosen) r.fail("two stages chosen in one tick");
      stageChosen = true;
    }
    inputs.push_back(std::move(in));
  }
  return inputs;
}

}  // namespace

bool validKeyFor(bool hostSide, uint8_t key) {
  // The range test comes first because char may be signed, and a byte from 0x80 up would turn
  // negative in the cast.
  return key < 0x80 && isSideKey(hostSide ? 0 : 1, static_cast<char>(key));
}

std::vector<uint8_t> encode(const Message& m) {
  Writer w;
  w.u8('R');
  w.u8('N');
  w.u8(kFormat);
  w.u8(static_cast<uint8_t>(m.type));
  switch (m.type) {
    case Message::Type::Hello:
      w.str(m.version);
      w.u64(static_cast<uint64_t>(m.clockMs));
      break;
    case Message::Type::Welcome:
      w.str(m.version);
      w.u64(static_cast<uint64_t>(m.clockMs));
      w.u8(m.delay);
      for (const std::string& cell : m.grid) w.str(cell);
      w.str(m.psc);
      w.str(m.ptm);
      break;
    case Message::Type::Refuse:
    case Message::Type::Elsewhere:
      w.str(m.text);
      break;
    case Message::Type::Step:
      w.u32(m.sequence);
      w.u32(m.ack);
      w.u32(m.tick);
      // Only the first tick's number is sent and the rest follow from position: tick 100 with
      // three lists covers 100, 101 and 102.
      w.u8(static_cast<uint8_t>(m.ticks.size()));
      for (const std::vector<Input>& inputs : m.ticks) writeInputs(w, inputs);
      w.u32(m.hashTick);
      w.u64(m.hash);
      break;
    case Message::Type::Desync:
    case Message::Type::Hash:
      w.u32(m.tick);
      w.u64(m.hash);
      break;
    case Message::Type::Tick:
      w.u32(m.tick);
      writeInputs(w, m.inputs);
      break;
    case Message::Type::Ping:
    case Message::Type::Bye:
      break;
    case Message::Type::RoomRequest:
      w.str(m.version);
      w.u64(static_cast<uint64_t>(m.clockMs));
      w.u8(static_cast<uint8_t>(m.action));
      w.str(m.code);
      w.str(m.name);
      w.str(m.secret);
      w.str(m.token);
      // These fields exist for one action only, so the action has to be written before them for
      // decode() to know whether to expect them.
      if (m.action == Message::RoomAction::Rejoin) w.u32(m.tick);
      if (m.action == Message::RoomAction::Create) {
        w.u8(m.delay);
        for (const std::string& cell : m.grid) w.str(cell);
        w.str(m.psc);
        w.str(m.ptm);
      }
      break;
    case Message::Type::Room:
      w.str(m.code);
      break;
    case Message::Type::Verdict:
      w.u32(m.tick);
      w.u8(m.parted);
      w.str(m.names[0]);
      w.str(m.names[1]);
      break;
    case Message::Type::Status:
      w.u16(m.spectators);
      w.u16(m.rating);
      break;
    case Message::Type::LadderAsk:
      w.str(m.version);
      w.str(m.name);
      break;
    case Message::Type::Ladder:
      // The count and the loop share one bound, so the count always matches the entries that
      // follow.
      w.u8(static_cast<uint8_t>(std::min(m.ranks.size(), kMaxRanks)));
      for (size_t i = 0; i < m.ranks.size() && i < kMaxRanks; ++i) w.rank(m.ranks[i]);
      w.rank(m.own);
      break;
    case Message::Type::Resume:
      w.u32(m.tick);
      break;
    case Message::Type::Inputs:
      w.u8(m.side);
      w.u32(m.tick);
      // Inputs past the cap are left out while m.tick still says how far the list covers, so the
      // caller has to split a longer log.
      w.u8(static_cast<uint8_t>(std::min(m.logged.size(), kMaxLoggedPerMessage)));
      for (size_t i = 0; i < m.logged.size() && i < kMaxLoggedPerMessage; ++i) {
        const auto& [tick, in] = m.logged[i];
        w.u32(tick);
        w.u8(static_cast<uint8_t>(in.kind));
        w.u8(in.value);
        if (in.kind == Input::Kind::Stage && in.value == 15) writeGrid(w, in.customGrid);
      }
      break;
  }
  return w.bytes;
}

std::optional<std::string> decode(const uint8_t* data, size_t size, Message& m) {
  // The size test must come first: it keeps the header reads in bounds and size - 4 below from
  // wrapping.
  if (size < 4 || data[0] != 'R' || data[1] != 'N') return "not a Rindel packet";
  if (data[2] != kFormat) return "packet format " + std::to_string(data[2]) + ", expected " + std::to_string(kFormat);
  Reader r(data + 4, size - 4);
  // Clears what an earlier packet left behind: the lists below are appended to, and fields this
  // type does not carry must hold their defaults.
  m = Message{};
  const uint8_t type = data[3];
  // Type 7 was a message of an earlier format and is no longer one.
  if (type < 1 || type > static_cast<uint8_t>(Message::Type::Hash) || type == 7) {
    return "unknown message type " + std::to_string(type);
  }
  m.type = static_cast<Message::Type>(type);
  switch (m.type) {
    case Message::Type::Hello:
      m.version = r.str(kMaxString);
      m.clockMs = static_cast<int64_t>(r.u64());
      if (m.clockMs < 0) r.fail("a negative clock");
      break;
    case Message::Type::Welcome:
      m.version = r.str(kMaxString);
      m.clockMs = static_cast<int64_t>(r.u64());
      if (m.clockMs < 0) r.fail("a negative clock");
      m.delay = r.u8();
      if (m.delay < kMinDelay || m.delay > kMaxDelay) r.fail("input delay " + std::to_string(m.delay) + " out of 1..10");
      for (std::string& cell : m.grid) cell = r.str(1);
      m.psc = r.str(5);
      m.ptm = r.str(2);
      break;
    case Message::Type::Refuse:
    case Message::Type::Elsewhere:
      m.text = r.str(kMaxString);
      break;
    case Message::Type::Step: {
      m.sequence = r.u32();
      m.ack = r.u32();
      m.tick = r.u32();
      const size_t count = r.u8();
      if (count > kMaxTicksPerStep) r.fail(std::to_string(count) + " ticks in one step");
      if (m.tick == 0 && count > 0) r.fail("inputs for tick 0");
      // The last tick is m.tick + count - 1 and must fit 32 bits. Three ticks from UINT32_MAX - 2
      // just fit; from UINT32_MAX - 1 the third would wrap to 0. Testing count > 0 first keeps
      // count - 1 from wrapping.
      if (count > 0 && m.tick > UINT32_MAX - (count - 1)) r.fail("ticks past the end of time");
      for (size_t i = 0; i < count && !r.error; ++i) m.ticks.push_back(readInputs(r));
      m.hashTick = r.u32();
      m.hash = r.u64();
      break;
    }
    case Message::Type::Desync:
    case Message::Type::Hash:
      m.tick = r.u32();
      m.hash = r.u64();
      break;
    case Message::Type::Tick:
      m.tick = r.u32();
      if (m.tick == 0) r.fail("inputs for tick 0");
      m.inputs = readInputs(r);
      break;
    case Message::Type::Ping:
    case Message::Type::Bye:
      break;
    case Message::Type::RoomRequest: {
      m.version = r.str(kMaxString);
      m.clockMs = static_cast<int64_t>(r.u64());
      if (m.clockMs < 0) r.fail("a negative clock");
      const uint8_t action = r.u8();
      if (action < 1 || action > 4) r.fail("unknown room action " + std::to_string(action));
      m.action = static_cast<Message::RoomAction>(action);
      m.code = r.str(kRoomCodeLength);
      m.name = r.str(kMaxNameBytes);
      m.secret = r.str(kMaxSecretBytes);
      m.token = r.str(kMaxSecretBytes);
      // Mirrors the conditions in encode(). A Join that carried Create's fields would leave them
      // unread and be refused as stray bytes.
      if (m.action == Message::RoomAction::Rejoin) m.tick = r.u32();
      if (m.action == Message::RoomAction::Create && !r.error) {
        m.delay = r.u8();
        if (m.delay < kMinDelay || m.delay > kMaxDelay) r.fail("input delay " + std::to_string(m.delay) + " out of 1..10");
        for (std::string& cell : m.grid) cell = r.str(1);
        m.psc = r.str(5);
        m.ptm = r.str(2);
      }
      break;
    }
    case Message::Type::Room:
      m.code = r.str(kRoomCodeLength);
      break;
    case Message::Type::Verdict:
      m.tick = r.u32();
      m.parted = r.u8();
      if (m.parted > 3) r.fail("a verdict on sides " + std::to_string(m.parted));
      m.names[0] = r.str(kMaxNameBytes);
      m.names[1] = r.str(kMaxNameBytes);
      break;
    case Message::Type::Status:
      m.spectators = r.u16();
      m.rating = r.u16();
      break;
    case Message::Type::LadderAsk:
      m.version = r.str(kMaxString);
      m.name = r.str(kMaxNameBytes);
      break;
    case Message::Type::Ladder: {
      const size_t count = r.u8();
      if (count > kMaxRanks) r.fail(std::to_string(count) + " places");
      for (size_t i = 0; i < count && !r.error; ++i) m.ranks.push_back(r.rank());
      m.own = r.rank();
      break;
    }
    case Message::Type::Resume:
      m.tick = r.u32();
      break;
    case Message::Type::Inputs: {
      m.side = r.u8();
      if (m.side > 1) r.fail("side " + std::to_string(m.side));
      m.tick = r.u32();
      const size_t count = r.u8();
      if (count > kMaxLoggedPerMessage) r.fail(std::to_string(count) + " inputs in one message");
      uint32_t previous = 0;
      for (size_t i = 0; i < count && !r.error; ++i) {
        const uint32_t at = r.u32();
        // Ticks may repeat but not go back, and must lie in 1..m.tick. With m.tick 50, the ticks
        // 10, 10, 12 pass, while 12, 10 or a 51 fails.
        if (at < previous || at > m.tick || at == 0) r.fail("an input at tick " + std::to_string(at) + " out of order");
        previous = at;
        Input in;
        if (!readInput(r, in)) break;
        m.logged.emplace_back(at, std::move(in));
      }
      break;
    }
  }
  // A message must use up its packet exactly. An empty result means success.
  if (!r.error && !r.atEnd()) r.fail(std::to_string(r.left()) + " stray bytes after the message");
  return r.error;
}

}  // namespace rindel::net
