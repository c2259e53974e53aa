// rindel-server's WebSocket listener against clients of our own that break
// every rule of it (frames too large, text, garbage, floods, connections
// that never finish): each is closed, the server stays up and small, a room
// of ENet players plays on, and a proper WebSocket client still gets a room.
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <poll.h>

#include <random>

#include "net/wire.h"
#include "tests/net/net_process.h"
#include "tests/server/server_process.h"

namespace rindel::testing {
namespace {

using nlohmann::json;

const std::string kSim = RINDEL_SIM_PATH;
const std::string kVersion = RINDEL_TEST_VERSION;

// A WebSocket client on a plain socket, as small as the protocol allows: it
// sends exactly the bytes it is told to, well formed or not.
class RawWs {
 public:
  explicit RawWs(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawWs() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawWs(const RawWs&) = delete;
  RawWs& operator=(const RawWs&) = delete;

  bool sendBytes(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }
  // The upgrade: true once the server answered 101.
  bool upgrade() {
    if (!sendBytes("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")) {
      return false;
    }
    std::string got;
    while (got.find("\r\n\r\n") == std::string::npos) {
      const std::string more = read(3000);
      if (more.empty()) return false;
      got += more;
    }
    rest_ = got.substr(got.find("\r\n\r\n") + 4);
    return got.rfind("HTTP/1.1 101", 0) == 0;
  }
  // One frame, masked as a client's must be (unless `masked` is false).
  static std::string frame(int opcode, const std::string& payload, bool final = true, bool masked = true,
                           uint64_t announced = UINT64_MAX) {
    const uint64_t n = announced == UINT64_MAX ? payload.size() : announced;
    std::string f(1, static_cast<char>((final ? 0x80 : 0) | opcode));
    const char mask = masked ? static_cast<char>(0x80) : 0;
    if (n < 126) {
      f += static_cast<char>(mask | static_cast<char>(n));
    } else if (n < 65536) {
      f += static_cast<char>(mask | 126);
      f += static_cast<char>(n >> 8);
      f += static_cast<char>(n & 0xff);
    } else {
      f += static_cast<char>(mask | 127);
      for (int i = 7; i >= 0; --i) f += static_cast<char>((n >> (8 * i)) & 0xff);
    }
    const char key[4] = {0x12, 0x34, 0x56, 0x78};
    if (masked) f.append(key, 4);
    for (size_t i = 0; i < payload.size(); ++i) f += masked ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i];
    return f;
  }
  // What arrives within `ms` (empty: nothing, or the connection ended).
  std::string read(int ms) {
    if (!rest_.empty()) return std::exchange(rest_, "");
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return "";
    char buffer[65536];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed_ = true;
      return "";
    }
    return std::string(buffer, static_cast<size_t>(n));
  }
  // Whether the server ends the connection within `ms` (closes it, or
  // sends its closing frame), reading whatever it says until then.
  bool closedWithin(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string said;
    while (!closed_ && std::chrono::steady_clock::now() < until) {
      said += read(std::min(ms, 50));
      // A closing frame (opcode 8) of the server, after whatever came before.
      for (size_t at = 0; at + 2 <= said.size();) {
        if ((said[at] & 0x0f) == 8) return true;
        const size_t n = static_cast<uint8_t>(said[at + 1]) & 0x7f;
        if (n >= 126) break;  // no closing frame comes after a long one here
        at += 2 + n;
      }
    }
    return closed_;
  }
  // The binary messages of the server in what arrives within `ms`.
  std::vector<std::string> messages(int ms) {
    std::string bytes;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) bytes += read(50);
    std::vector<std::string> out;
    for (size_t at = 0; at + 2 <= bytes.size();) {
      const int opcode = bytes[at] & 0x0f;
      uint64_t n = static_cast<uint8_t>(bytes[at + 1]) & 0x7f;
      size_t head = 2;
      if (n == 126) {
        n = (uint64_t{static_cast<uint8_t>(bytes[at + 2])} << 8) | static_cast<uint8_t>(bytes[at + 3]);
        head = 4;
      }
      if (at + head + n > bytes.size()) break;
      if (opcode == 2) out.push_back(bytes.substr(at + head, n));
      at += head + n;
    }
    return out;
  }
  bool open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool closed_ = false;
  std::string rest_;
};

std::string bytesOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string createRequest() {
  net::Message m;
  m.type = net::Message::Type::RoomRequest;
  m.action = net::Message::RoomAction::Create;
  m.version = kVersion;
  m.name = "webby";
  m.secret = "0123456789abcdef";
  m.delay = 2;
  return bytesOf(net::encode(m));
}

std::string opening(int port, const std::string& name) {
  return "wait 500\nmode versus\nserver 127.0.0.1:" + std::to_string(port) + "\nnet name " + name + "\n";
}

TEST(ServerWebSocket, HostileClientsAreClosedWhileAnEnetRoomPlaysOnAndAProperClientGetsARoom) {
  TempDir dir("server-ws");
  const int port = testPort(6);
  const int wsPort = port + 1;
  // At most 2 * 2 + 64 connections on either side.
  Server server(dir, port,
                {"--ws-port", std::to_string(wsPort), "--bind", "127.0.0.1", "--max-rooms", "2", "--max-spectators", "0",
                 "--max-per-address", "4095"});
  ASSERT_NE(readFile(dir.file("server.log")).find("WebSocket on port " + std::to_string(wsPort)), std::string::npos)
      << readFile(dir.file("server.err"));

  // A room of two ENet players, playing throughout.
  std::ofstream(dir.file("alice.txt")) << opening(port, "alice") + "net pace on\nroom create\nprint\nstage 1\n" +
                                              "wait 6000\nkey a\nwait 6000\nkey d\nwait 6000\nprint\nwait 3000\n";
  Process alice({kSim, dir.file("alice.txt")}, dir.path.string(), dir.file("alice.out"), dir.file("alice.err"));
  std::string code;
  for (int i = 0; i < 1000 && code.empty(); ++i) {
    const std::string out = readFile(dir.file("alice.out"));
    if (out.find('\n') != std::string::npos) code = json::parse(out.substr(0, out.find('\n')))["net"]["room"];
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(code.size(), 6u) << readFile(dir.file("alice.err"));
  std::ofstream(dir.file("bob.txt")) << opening(port, "bob") + "net pace on\nroom join " + code +
                                            "\nwait 6000\nkey 4\nwait 6000\nkey 6\nwait 6000\nprint\nwait 3000\n";
  Process bob({kSim, dir.file("bob.txt")}, dir.path.string(), dir.file("bob.out"), dir.file("bob.err"));

  struct Case {
    const char* what;
    bool upgraded;  // the bytes go after a proper upgrade
    std::string bytes;
  };
  const std::string big(2000, 'x');
  const Case cases[] = {
      {"a binary message larger than any packet", true, RawWs::frame(2, big)},
      {"a frame announcing a gigabyte", true, RawWs::frame(2, std::string(100, 'x'), true, true, uint64_t{1} << 30)},
      {"a text frame", true, RawWs::frame(1, "hello")},
      {"fragments adding up beyond a packet", true,
       RawWs::frame(2, std::string(600, 'x'), false) + RawWs::frame(0, std::string(600, 'x'), false) +
           RawWs::frame(0, std::string(600, 'x'))},
      {"a packet of garbage", true, RawWs::frame(2, std::string("\xff\x00\x13garbage", 10))},
      {"an unmasked frame of garbage", true, RawWs::frame(2, "garbage", true, false)},
      {"a flood of packets", true,
       [] {
         std::string flood;
         for (int i = 0; i < 5000; ++i) flood += RawWs::frame(2, std::string(1, '\x07'));
         return flood;
       }()},
      {"garbage instead of HTTP", false, std::string("\x16\x03\x01\x02\x00garbage\r\n\r\n", 16)},
      {"a request that never ends its headers", false, "GET / HTTP/1.1\r\nHost: x\r\n"},
      {"a connection that says nothing", false, ""},
      {"a WebSocket that asks for no room", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawWs ws(wsPort);
    ASSERT_TRUE(ws.open());
    if (c.upgraded) {
      ASSERT_TRUE(ws.upgrade());
    }
    ws.sendBytes(c.bytes);
    // The silent ones wait out the handshake's 5 s.
    EXPECT_TRUE(ws.closedWithin(8000));
  }

  // Connections beyond the limit are closed at once; those within stay.
  {
    std::vector<std::unique_ptr<RawWs>> many;
    int upgraded = 0;
    for (int i = 0; i < 80; ++i) {
      many.push_back(std::make_unique<RawWs>(wsPort));
      if (many.back()->upgrade()) ++upgraded;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int open = 0;
    for (auto& ws : many) open += ws->closedWithin(1) ? 0 : 1;
    EXPECT_GE(upgraded, 68);
    EXPECT_EQ(open, 68);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // Meanwhile the server stayed small, and a proper client gets its room.
  EXPECT_LT(server.process->peakKib(), 200 * 1024);
  RawWs good(wsPort);
  ASSERT_TRUE(good.upgrade());
  good.sendBytes(RawWs::frame(2, createRequest()));
  bool gotRoom = false;
  for (const std::string& m : good.messages(1500)) {
    net::Message room;
    if (!net::decode(reinterpret_cast<const uint8_t*>(m.data()), m.size(), room) && room.type == net::Message::Type::Room) {
      gotRoom = room.code.size() == 6 && room.code != code;
    }
  }
  EXPECT_TRUE(gotRoom);

  ASSERT_EQ(alice.wait(40000), 0) << readFile(dir.file("alice.err"));
  ASSERT_EQ(bob.wait(40000), 0) << readFile(dir.file("bob.err"));
  const std::vector<json> a = readPrints(dir.file("alice.out")), b = readPrints(dir.file("bob.out"));
  // Both were still playing, 18 s in, with nothing bad on their lines.
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 1u);
  for (const json& p : {a.back(), b.back()}) {
    EXPECT_EQ(p["net"]["state"], "connected");
    EXPECT_EQ(p["net"]["badPackets"], 0);
    EXPECT_GE(p["net"]["tick"], 170);
  }
  server.process->signal(SIGTERM);
  EXPECT_EQ(server.process->wait(5000), 0) << readFile(dir.file("server.err"));
}

}  // namespace
}  // namespace rindel::testing
