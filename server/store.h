#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/glicko2.h"
#include "server/match_server.h"

namespace rindel::server {

// A rating shows on the ladder after this many rated matches.
inline constexpr int kPlacementMatches = 3;

struct PlayerRecord {
  int64_t id = 0;
  std::string name;
  Glicko glicko;
  int rated = 0;  // rated matches played
};

struct LadderRow {
  int place = 0;
  std::string name;
  int rating = 0;
  int deviation = 0;
  int rated = 0;
};

struct StoredMatch {
  int64_t id = 0;
  MatchRecord record;
  bool rated = false;
  std::array<double, 2> change{0, 0};  // the rating change of side A and B
};

// Where the ladder and the finished matches are kept: one small interface,
// SQLite for one server process, PostgreSQL for several sharing one ladder.
class Store {
 public:
  virtual ~Store() = default;
  // The player whose secret token hashes to `tokenHash`; the first time it
  // is seen it takes `name`, for good. Nothing (and why) when the token is
  // new and the name taken, or the token is known under another name.
  virtual std::optional<PlayerRecord> signIn(const std::string& name, const std::string& tokenHash,
                                             std::string& why) = 0;
  // The match and, for a rated one, both players' new ratings, in one
  // transaction. Its id, or 0 (and why) when it could not be written.
  virtual int64_t recordMatch(const MatchRecord& match, std::string& error) = 0;
  virtual std::vector<LadderRow> top(int count) = 0;
  virtual std::optional<LadderRow> placeOf(const std::string& name) = 0;
  virtual std::optional<StoredMatch> match(int64_t id) = 0;
  virtual int64_t matchCount() = 0;
  // Several server processes: the first letter of a room's code names the
  // process that holds it; each says where clients reach it.
  virtual void registerNode(char /*letter*/, const std::string& /*address*/) {}
  virtual std::optional<std::string> nodeAddress(char /*letter*/) { return std::nullopt; }
};

std::unique_ptr<Store> openSqliteStore(const std::string& path, std::string& error);
// `conninfo` as libpq takes it: "postgresql://user@host:port/dbname" or
// "host=... port=... dbname=...".
std::unique_ptr<Store> openPostgresStore(const std::string& conninfo, std::string& error);

// What a finished match does to the two players' ratings: rated when both
// are known players, the match was not void and a round was decided; the
// side with more rounds won wins it.
bool ratedMatch(const MatchRecord& match);
std::array<Glicko, 2> rateMatch(const MatchRecord& match, const std::array<Glicko, 2>& before);

// A match's inputs as bytes, and back (nothing when they are damaged).
std::string encodeLog(const std::vector<LoggedInput>& log);
std::optional<std::vector<LoggedInput>> decodeLog(const std::string& bytes);
// The match as a rindel-sim script that plays it again and prints the end.
std::string replayScript(const MatchRecord& match);

}  // namespace rindel::server
