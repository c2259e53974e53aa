// The ladder: Glicko-2 against the worked example of Glickman's paper, the
// token's hash, and the SQLite store of players and finished matches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/glicko2.h"
#include "server/sha256.h"
#include "server/store.h"

namespace rindel::server {
namespace {

// The paper's example: a player of 1500 (deviation 200, volatility 0.06)
// beats a 1400 (30), loses to a 1550 (100) and to a 1700 (300); tau 0.5.
TEST(Glicko2, TheWorkedExampleOfThePaper) {
  // All three games go into one call because Glicko-2 rates a period as a whole; three calls in a
  // row would give other numbers. Each entry pairs an opponent with the score against them, 1 for
  // a win and 0 for a loss.
  const Glicko after = updateGlicko({1500, 200, 0.06}, {{{1400, 30, 0.06}, 1}, {{1550, 100, 0.06}, 0}, {{1700, 300, 0.06}, 0}}, 0.5);
  EXPECT_NEAR(after.rating, 1464.06, 0.01);
  EXPECT_NEAR(after.deviation, 151.52, 0.01);
  EXPECT_NEAR(after.volatility, 0.05999, 0.00001);
  // A period without games only makes the rating less sure.
  const Glicko idle = updateGlicko({1500, 200, 0.06}, {});
  EXPECT_EQ(idle.rating, 1500);
  // On the inner scale 200 / 173.7178 is 1.15129; the root of 1.15129² + 0.06² is 1.15286, which
  // times 173.7178 gives 200.271.
  EXPECT_NEAR(idle.deviation, 200.271, 0.001);  // sqrt(phi^2 + sigma^2) on the 1500 scale
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These 56 bytes with the padding byte and the 8-byte length make 65, one more than a block, so
  // the padding has to run into a second block.
  EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A message of many blocks; only the digest's form is checked here, 32 bytes as two hex digits
  // each.
  EXPECT_EQ(sha256Hex(std::string(1000, 'a')).size(), 64u);
}

struct StoreFixture : ::testing::Test {
  // The process id keeps test programs running side by side apart. Tests within one process share
  // the path, so SetUp empties it first.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("rindel-store-" + std::to_string(getpid()));
  std::string path;
  std::unique_ptr<Store> store;
  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / "server.db").string();
    open();
  }
  void TearDown() override {
    store.reset();
    std::filesystem::remove_all(dir);
  }
  // Lets go of the current store before opening the same file again, so a test can call it midway
  // to see what really reached the disk.
  void open() {
    store.reset();
    std::string error;
    store = openSqliteStore(path, error);
    ASSERT_NE(store, nullptr) << error;
  }
  // The token comes from the name, so the same name always signs in as the same player. A
  // value-returning helper cannot use ASSERT, hence the 0 after a refusal.
  int64_t player(const std::string& name) {
    std::string why;
    const auto p = store->signIn(name, sha256Hex(name + "-token"), why);
    EXPECT_TRUE(p.has_value()) << why;
    return p ? p->id : 0;
  }
  // A match that counts for the ladder as long as both ids are known and the outcome stays "left".
  // The names in the record are fixed and need not be those the players signed in with.
  MatchRecord match(int64_t a, int64_t b, int winsA, int winsB, const std::string& outcome = "left") {
    MatchRecord m;
    m.code = "ACEFGH";
    m.players = {a, b};
    m.names = {"a", "b"};
    m.outcome = outcome;
    m.wins = {winsA, winsB};
    m.ticks = 1234;
    m.delay = 2;
    m.start.startMs = 3000;
    for (std::string& cell : m.start.grid) cell = "2";
    // One empty cell among filled ones shows whether the store keeps empty text in its place.
    m.start.grid[3] = "";
    m.start.psc = "500";
    m.start.ptm = "30";
    // One input carries a list of texts and the other none, so both shapes pass through the stored
    // log.
    m.log = {{3, 0, {net::Input::Kind::Stage, 15, std::vector<std::string>(48, "1")}}, {9, 1, {net::Input::Kind::Key, '4', {}}}};
    m.dialogCloses = {120, 400};
    return m;
  }
};

TEST_F(StoreFixture, ANameIsChosenOnceAndOnlyTheTokensHashIsKept) {
  std::string why;
  const auto first = store->signIn("アリス", sha256Hex("secret-one-123456"), why);
  ASSERT_TRUE(first.has_value()) << why;
  EXPECT_EQ(first->glicko.rating, 1500);
  const auto again = store->signIn("アリス", sha256Hex("secret-one-123456"), why);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->id, first->id);
  // A known token under a new name is refused, and so is a known name with another token below;
  // each refusal has its own reason.
  EXPECT_FALSE(store->signIn("alice", sha256Hex("secret-one-123456"), why).has_value());
  EXPECT_EQ(why, "this player is called アリス");
  EXPECT_FALSE(store->signIn("アリス", sha256Hex("another-secret-99"), why).has_value());
  EXPECT_EQ(why, "the name アリス is taken");
  store.reset();
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  // SQLite may keep data in files beside the database, so the whole folder is searched for the
  // plain token.
  for (const auto& f : std::filesystem::directory_iterator(dir)) {
    std::ifstream more(f.path(), std::ios::binary);
    bytes << more.rdbuf();
  }
  EXPECT_EQ(bytes.str().find("secret-one-123456"), std::string::npos);
}

TEST_F(StoreFixture, RatedMatchesMoveBothRatingsAndTheLadderShowsPlacedPlayersOnly) {
  const int64_t a = player("alice"), b = player("bob"), c = player("carol");
  std::string error;
  // Zero means the match was not stored; otherwise the result is its id. This many rated matches
  // is just enough to place both players.
  for (int i = 0; i < kPlacementMatches; ++i) ASSERT_NE(store->recordMatch(match(a, b, 2, 1), error), 0) << error;
  // Void, undecided or unknown-player matches change no rating.
  ASSERT_NE(store->recordMatch(match(a, c, 3, 0, "void"), error), 0);
  ASSERT_NE(store->recordMatch(match(a, c, 0, 0, "lost"), error), 0);
  ASSERT_NE(store->recordMatch(match(a, 0, 3, 0), error), 0);
  // Unrated matches are still stored and counted.
  EXPECT_EQ(store->matchCount(), kPlacementMatches + 3);
  const auto top = store->top(10);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].name, "alice");
  EXPECT_EQ(top[1].name, "bob");
  EXPECT_GT(top[0].rating, 1500);
  EXPECT_LT(top[1].rating, 1500);
  EXPECT_LT(top[0].deviation, 350);
  EXPECT_EQ(store->placeOf("bob")->place, 2);
  EXPECT_EQ(store->placeOf("carol")->place, 0);  // not placed yet
  EXPECT_EQ(store->placeOf("carol")->rated, 0);
  // A known player without rated matches has an entry with place 0, while an unknown name has no
  // entry.
  EXPECT_FALSE(store->placeOf("nobody").has_value());
  // Ids count up from 1 in a new database, so this is the first rated match and kPlacementMatches
  // + 1 is the void one.
  const auto first = store->match(1);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->rated);
  EXPECT_GT(first->change[0], 0);
  EXPECT_NEAR(first->change[0], -first->change[1], 0.001);  // equal players at the start
  EXPECT_FALSE(store->match(kPlacementMatches + 1)->rated);
}

TEST_F(StoreFixture, AStoredMatchComesBackWhole) {
  const MatchRecord sent = match(player("alice"), player("bob"), 1, 2);
  std::string error;
  const int64_t id = store->recordMatch(sent, error);
  ASSERT_NE(id, 0) << error;
  open();  // and again after the server started anew
  const auto got = store->match(id);
  ASSERT_TRUE(got.has_value());
  const MatchRecord& m = got->record;
  EXPECT_EQ(m.code, sent.code);
  EXPECT_EQ(m.players, sent.players);
  EXPECT_EQ(m.wins, sent.wins);
  EXPECT_EQ(m.ticks, sent.ticks);
  EXPECT_EQ(m.start.grid, sent.start.grid);
  EXPECT_EQ(m.start.psc, "500");
  EXPECT_EQ(m.start.ptm, "30");
  EXPECT_EQ(m.start.startMs, 3000);
  EXPECT_EQ(m.dialogCloses, sent.dialogCloses);
  // Stops here on a different length, as the loop indexes both logs.
  ASSERT_EQ(m.log.size(), sent.log.size());
  for (size_t i = 0; i < m.log.size(); ++i) {
    EXPECT_EQ(m.log[i].tick, sent.log[i].tick);
    EXPECT_EQ(m.log[i].side, sent.log[i].side);
    EXPECT_EQ(m.log[i].input, sent.log[i].input);
  }
  EXPECT_FALSE(store->match(id + 1).has_value());
  // A damaged log is no log.
  EXPECT_FALSE(decodeLog(std::string("\x00\x00\x00\x03\x02\x01\x61", 7)).has_value());
  // The length is passed because a plain C string would end at the first zero byte.
  EXPECT_FALSE(decodeLog(std::string("\x00\x00", 2)).has_value());
}

}  // namespace
}  // namespace rindel::server
