// The shared store: PostgreSQL, for several server processes writing one
// ladder. The same tables as the embedded store; every finished match is
// one transaction, the two players' rows locked while it is written.
#include <libpq-fe.h>

#include <ctime>
#include <memory>

#include "server/store.h"

namespace rindel::server {
namespace {

// Stores players, ratings and finished matches in PostgreSQL over one libpq connection.
// openPostgresStore connects, creates the tables and hands out a PgStore, which owns the
// connection and closes it when destroyed. Its methods send SQL with text parameters through run
// and read the reply from a Result, which frees it at the end of the scope. recordMatch wraps
// write in a transaction: write reads both ratings, has rateMatch compute the new ones, updates
// the players and inserts the match. match undoes the encodings write applies, so the two must
// change together.
struct Result {
  explicit Result(PGresult* r) : result(r) {}
  ~Result() { PQclear(result); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  // A statement without rows ends in PGRES_COMMAND_OK, a query in PGRES_TUPLES_OK even when it
  // found nothing. Callers that need a row therefore test rows() too.
  bool ok() const {
    const ExecStatusType s = PQresultStatus(result);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  int rows() const { return PQntuples(result); }
  std::string text(int row, int col) const { return PQgetvalue(result, row, col); }
  // Replies arrive as text, so numbers are parsed here. The row must exist and the column must not
  // be NULL: libpq gives NULL as an empty string, on which std::stoll throws.
  int64_t integer(int row, int col) const { return std::stoll(text(row, col)); }
  double real(int row, int col) const { return std::stod(text(row, col)); }
  PGresult* result;
};

// IF NOT EXISTS leaves an existing table as it is, so a column added here does not reach a
// database created earlier. In players, rated counts rated matches; in matches it is a 0 or 1
// flag. BIGSERIAL starts at 1, which leaves 0 free to mean failure in write and recordMatch.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  token_hash TEXT NOT NULL UNIQUE,
  rating DOUBLE PRECISION NOT NULL, deviation DOUBLE PRECISION NOT NULL, volatility DOUBLE PRECISION NOT NULL,
  rated INTEGER NOT NULL DEFAULT 0,
  joined BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS matches (
  id BIGSERIAL PRIMARY KEY,
  code TEXT NOT NULL, finished BIGINT NOT NULL,
  player_a BIGINT NOT NULL, player_b BIGINT NOT NULL, name_a TEXT NOT NULL, name_b TEXT NOT NULL,
  outcome TEXT NOT NULL, parted INTEGER NOT NULL, ticks BIGINT NOT NULL,
  wins_a INTEGER NOT NULL, wins_b INTEGER NOT NULL, delay INTEGER NOT NULL,
  start_ms BIGINT NOT NULL, custom TEXT NOT NULL, log BYTEA NOT NULL, closes TEXT NOT NULL,
  rated INTEGER NOT NULL, change_a DOUBLE PRECISION NOT NULL, change_b DOUBLE PRECISION NOT NULL);
CREATE TABLE IF NOT EXISTS nodes (letter TEXT PRIMARY KEY, address TEXT NOT NULL);
)";

// Writes bytes in the hex form PostgreSQL reads as BYTEA, because a text parameter ends at its
// first zero byte and a binary log may hold one. The byte 0x1f becomes "1f": 0x1f >> 4 is 1 and
// 0x1f & 15 is 15. The cast to unsigned char keeps bytes above 127 from giving a negative index.
std::string hexBytes(const std::string& s) {
  static const char* const kHex = "0123456789abcdef";
  std::string out = "\\x";
  for (const char c : s) {
    out += kHex[static_cast<unsigned char>(c) >> 4];
    out += kHex[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

// Reverses hexBytes. Another prefix, an odd length or an uppercase digit gives nothing, while a
// bare "\x" is valid and gives an empty string, so an empty value stays distinct from a malformed
// one.
std::optional<std::string> unhexBytes(const std::string& s) {
  if (s.size() < 2 || s[0] != '\\' || s[1] != 'x' || s.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 2; i < s.size(); i += 2) {
    const int hi = digit(s[i]), lo = digit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi << 4 | lo);
  }
  return out;
}

// Packs a start into one text: a character per grid cell, a space for an empty one, then psc and
// ptm, each after a bar. Cells "X", "" and "Y" give "X Y". Longer cells keep just their first
// byte, which holds the fixed positions that match relies on.
std::string joinCustom(const Verifier::Start& s) {
  std::string out;
  for (const std::string& cell : s.grid) out += (cell.empty() ? std::string(" ") : cell.substr(0, 1));
  return out + "|" + s.psc + "|" + s.ptm;
}

// The connection has a single transaction state, so a statement run from elsewhere between BEGIN
// and COMMIT would join that match's transaction. libpq does not allow two threads to use one
// connection at the same time.
class PgStore : public Store {
 public:
  explicit PgStore(PGconn* db) : db_(db) {}
  ~PgStore() override { PQfinish(db_); }

  // Runs one statement; PQexecParams refuses several in one string. The pointers in values borrow
  // from params, which outlives the call. Passing no types lets the server infer them from the
  // SQL, and the final 0 asks for text results, which Result's readers expect.
  Result run(const std::string& sql, const std::vector<std::string>& params = {}) {
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    return Result(PQexecParams(db_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0));
  }
  std::string lastError() const { return PQerrorMessage(db_); }

  // Inserts first and then looks up by token, so new and returning players share one path. A known
  // token skips the insert and finds its row; a new token with a used name skips it too but finds
  // none; a known token under a different name finds the old row and fails the name check below.
  std::optional<PlayerRecord> signIn(const std::string& name, const std::string& tokenHash, std::string& why) override {
    const Glicko fresh;
    // Another server may register the same name at the same moment: the
    // unique name decides, and the loser is told it is taken.
    Result added = run("INSERT INTO players (name, token_hash, rating, deviation, volatility, joined) VALUES ($1, $2, $3, "
                       "$4, $5, $6) ON CONFLICT DO NOTHING",
                       {name, tokenHash, std::to_string(fresh.rating), std::to_string(fresh.deviation),
                        std::to_string(fresh.volatility), std::to_string(std::time(nullptr))});
    Result found = run("SELECT id, name, rating, deviation, volatility, rated FROM players WHERE token_hash = $1", {tokenHash});
    if (!found.ok() || found.rows() == 0) {
      why = "the name " + name + " is taken";
      return std::nullopt;
    }
    PlayerRecord p{found.integer(0, 0), found.text(0, 1), {found.real(0, 2), found.real(0, 3), found.real(0, 4)},
                   static_cast<int>(found.integer(0, 5))};
    if (p.name != name) {
      why = "this player is called " + p.name;
      return std::nullopt;
    }
    return p;
  }

  int64_t recordMatch(const MatchRecord& m, std::string& error) override {
    Result begin = run("BEGIN");
    if (!begin.ok()) {
      error = lastError();
      return 0;
    }
    const int64_t id = write(m, error);
    // After a failed statement PostgreSQL rejects further work until the transaction ends, so
    // ROLLBACK is needed before the connection can be used again. Its own result is ignored, which
    // keeps the error write reported.
    Result end = run(id != 0 ? "COMMIT" : "ROLLBACK");
    // A failed COMMIT turns the id into 0, since an id from an uncommitted insert names no stored
    // match.
    if (id != 0 && !end.ok()) {
      error = lastError();
      return 0;
    }
    return id;
  }

  // Ranks players with at least kPlacementMatches rated matches; equal ratings go to the lower id,
  // the order placeOf must share. Adding 0.5 before the cast rounds positive values: 1499.6
  // becomes 1500. A failed query gives an empty list.
  std::vector<LadderRow> top(int count) override {
    std::vector<LadderRow> rows;
    Result q = run("SELECT name, rating, deviation, rated FROM players WHERE rated >= $1 ORDER BY rating DESC, id LIMIT $2",
                   {std::to_string(kPlacementMatches), std::to_string(count)});
    for (int i = 0; q.ok() && i < q.rows(); ++i) {
      rows.push_back({i + 1, q.text(i, 0), static_cast<int>(q.real(i, 1) + 0.5), static_cast<int>(q.real(i, 2) + 0.5),
                      static_cast<int>(q.integer(i, 3))});
    }
    return rows;
  }

  std::optional<LadderRow> placeOf(const std::string& name) override {
    // Counts the placed players ahead by top's ordering. With ratings 1600, 1550 (id 3) and 1550
    // (id 7), player 7 has two ahead and is placed third.
    Result q = run("SELECT p.rating, p.deviation, p.rated, (SELECT COUNT(*) FROM players o WHERE o.rated >= $1 AND "
                   "(o.rating > p.rating OR (o.rating = p.rating AND o.id < p.id))) FROM players p WHERE p.name = $2",
                   {std::to_string(kPlacementMatches), name});
    if (!q.ok() || q.rows() == 0) return std::nullopt;
    LadderRow row{0, name, static_cast<int>(q.real(0, 0) + 0.5), static_cast<int>(q.real(0, 1) + 0.5),
                  static_cast<int>(q.integer(0, 2))};
    // Below the placement threshold the place stays 0, although the query still counted who is
    // ahead.
    if (row.rated >= kPlacementMatches) row.place = static_cast<int>(q.integer(0, 3)) + 1;
    return row;
  }

  std::optional<StoredMatch> match(int64_t id) override {
    Result q = run("SELECT code, player_a, player_b, name_a, name_b, outcome, parted, ticks, wins_a, wins_b, delay, "
                   "start_ms, custom, log, closes, rated, change_a, change_b FROM matches WHERE id = $1",
                   {std::to_string(id)});
    if (!q.ok() || q.rows() == 0) return std::nullopt;
    StoredMatch s;
    s.id = id;
    MatchRecord& m = s.record;
    m.code = q.text(0, 0);
    m.players = {q.integer(0, 1), q.integer(0, 2)};
    m.names = {q.text(0, 3), q.text(0, 4)};
    m.outcome = q.text(0, 5);
    m.parted = static_cast<uint8_t>(q.integer(0, 6));
    m.ticks = static_cast<uint32_t>(q.integer(0, 7));
    m.wins = {static_cast<int>(q.integer(0, 8)), static_cast<int>(q.integer(0, 9))};
    m.delay = static_cast<int>(q.integer(0, 10));
    m.start.startMs = q.integer(0, 11);
    const std::string custom = q.text(0, 12);
    for (size_t i = 0; i < m.start.grid.size() && i < custom.size(); ++i) {
      m.start.grid[i] = custom[i] == ' ' ? "" : std::string(1, custom[i]);
    }
    // Searching from index 48 keeps a bar inside the first 48 characters from being taken for the
    // separator. When the first bar is missing, bar2 is meaningless, and the test below ignores
    // both.
    const size_t bar = custom.find('|', 48), bar2 = custom.find('|', bar == std::string::npos ? 0 : bar + 1);
    if (bar != std::string::npos && bar2 != std::string::npos) {
      m.start.psc = custom.substr(bar + 1, bar2 - bar - 1);
      m.start.ptm = custom.substr(bar2 + 1);
    }
    const auto bytes = unhexBytes(q.text(0, 13));
    // A log that cannot be unhexed or decoded makes the whole match unavailable instead of
    // returning it with an empty log.
    auto log = bytes ? decodeLog(*bytes) : std::nullopt;
    if (!log) return std::nullopt;
    m.log = std::move(*log);
    const std::string closes = q.text(0, 14);
    // Reads the comma-separated ticks. For "12,40" the first pass takes 12 and moves i to 3; the
    // second finds no comma, takes the rest and ends the loop. An empty text gives no ticks.
    for (size_t i = 0; i < closes.size();) {
      const size_t comma = closes.find(',', i);
      m.dialogCloses.push_back(static_cast<uint32_t>(std::stoul(closes.substr(i, comma - i))));
      i = comma == std::string::npos ? closes.size() : comma + 1;
    }
    s.rated = q.integer(0, 15) != 0;
    s.change = {q.real(0, 16), q.real(0, 17)};
    return s;
  }

  int64_t matchCount() override {
    Result q = run("SELECT COUNT(*) FROM matches");
    return q.ok() && q.rows() == 1 ? q.integer(0, 0) : 0;
  }

  void registerNode(char letter, const std::string& address) override {
    // The letter is the primary key, so registering it again replaces the address, as when a
    // server returns at a new one.
    Result r = run("INSERT INTO nodes (letter, address) VALUES ($1, $2) ON CONFLICT (letter) DO UPDATE SET address = $2",
                   {std::string(1, letter), address});
  }
  std::optional<std::string> nodeAddress(char letter) override {
    Result q = run("SELECT address FROM nodes WHERE letter = $1", {std::string(1, letter)});
    if (!q.ok() || q.rows() == 0) return std::nullopt;
    return q.text(0, 0);
  }

 private:
  // Must run inside recordMatch's transaction, because an error can come after a player was
  // already updated and the rollback has to undo that. Returns 0 with error set on failure. An
  // unrated match reads no player row and stores both changes as 0.
  int64_t write(const MatchRecord& m, std::string& error) {
    std::array<double, 2> change{0, 0};
    const bool rated = ratedMatch(m);
    if (rated) {
      std::array<Glicko, 2> before;
      std::array<int, 2> count{0, 0};
      for (size_t s = 0; s < 2; ++s) {
        // FOR UPDATE holds the row until the transaction ends. Another server rating the same
        // player waits and then reads the new rating, so neither result overwrites the other. Both
        // rows are read before either is written, as rateMatch needs both old ratings.
        Result q = run("SELECT rating, deviation, volatility, rated FROM players WHERE id = $1 FOR UPDATE",
                       {std::to_string(m.players[s])});
        if (!q.ok() || q.rows() == 0) {
          error = "no player " + std::to_string(m.players[s]);
          return 0;
        }
        before[s] = {q.real(0, 0), q.real(0, 1), q.real(0, 2)};
        count[s] = static_cast<int>(q.integer(0, 3));
      }
      const std::array<Glicko, 2> after = rateMatch(m, before);
      for (size_t s = 0; s < 2; ++s) {
        change[s] = after[s].rating - before[s].rating;
        char values[3][32];
        // Seventeen significant digits bring a double back exactly, where std::to_string would
        // keep six decimals and lose a little at each match. The longest such text takes 24
        // characters, so 32 bytes suffice.
        std::snprintf(values[0], sizeof values[0], "%.17g", after[s].rating);
        std::snprintf(values[1], sizeof values[1], "%.17g", after[s].deviation);
        std::snprintf(values[2], sizeof values[2], "%.17g", after[s].volatility);
        Result u = run("UPDATE players SET rating = $1, deviation = $2, volatility = $3, rated = $4 WHERE id = $5",
                       {values[0], values[1], values[2], std::to_string(count[s] + 1), std::to_string(m.players[s])});
        if (!u.ok()) {
          error = lastError();
          return 0;
        }
      }
    }
    std::string closes;
    for (const uint32_t t : m.dialogCloses) closes += (closes.empty() ? "" : ",") + std::to_string(t);
    char changes[2][32];
    std::snprintf(changes[0], sizeof changes[0], "%.17g", change[0]);
    std::snprintf(changes[1], sizeof changes[1], "%.17g", change[1]);
    Result ins = run("INSERT INTO matches (code, finished, player_a, player_b, name_a, name_b, outcome, parted, ticks, "
                     "wins_a, wins_b, delay, start_ms, custom, log, closes, rated, change_a, change_b) VALUES ($1, $2, $3, "
                     "$4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19) RETURNING id",
                     {m.code, std::to_string(std::time(nullptr)), std::to_string(m.players[0]), std::to_string(m.players[1]),
                      m.names[0], m.names[1], m.outcome, std::to_string(m.parted), std::to_string(m.ticks),
                      std::to_string(m.wins[0]), std::to_string(m.wins[1]), std::to_string(m.delay),
                      std::to_string(m.start.startMs), joinCustom(m.start), hexBytes(encodeLog(m.log)), closes,
                      rated ? "1" : "0", changes[0], changes[1]});
    // RETURNING makes the insert answer with one row holding the new id.
    if (!ins.ok() || ins.rows() != 1) {
      error = lastError();
      return 0;
    }
    return ins.integer(0, 0);
  }

  PGconn* db_;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& conninfo, std::string& error) {
  PGconn* db = PQconnectdb(conninfo.c_str());
  if (PQstatus(db) != CONNECTION_OK) {
    error = std::string("cannot reach the database: ") + PQerrorMessage(db);
    // libpq hands back a connection object even when connecting failed, and it must still be
    // released, after its message has been copied.
    PQfinish(db);
    return nullptr;
  }
  // From here the store owns db, so the early return below closes the connection through the
  // destructor.
  auto store = std::make_unique<PgStore>(db);
  // Silences the notices that IF NOT EXISTS raises for tables already there.
  Result quiet = store->run("SET client_min_messages = warning");
  // Two servers starting together both create the tables: one waits.
  Result lock = store->run("SELECT pg_advisory_lock(7461)");
  // Uses PQexec because the schema holds several statements, which run cannot send. They run as
  // one implicit transaction, so a failure creates none of the tables.
  PGresult* schema = PQexec(db, kSchema);
  const bool ok = PQresultStatus(schema) == PGRES_COMMAND_OK;
  PQclear(schema);
  Result unlock = store->run("SELECT pg_advisory_unlock(7461)");
  if (!ok) {
    error = "cannot use the database: " + store->lastError();
    return nullptr;
  }
  return store;
}

}  // namespace rindel::server
