// The embedded store: one SQLite file in WAL mode, fsynced at each commit,
// one transaction per finished match, so a server killed at any moment
// loses no finished match and leaves none half written.
#include <sqlite3.h>

#include <ctime>

#include "server/store.h"

namespace rindel::server {
namespace {

// Stores players, ratings and finished matches in one SQLite database. openSqliteStore opens the
// file, sets its journal mode, creates the tables and returns a SqliteStore that owns the handle.
// Queries go through Statement, which prepares on construction and finalizes on destruction; exec
// runs plain SQL such as the transaction commands. recordMatch opens a write transaction, lets
// write update both ratings and insert the match, then commits or rolls back. match reads a row
// back by undoing the encodings write used, so the two must agree.
class Statement {
 public:
  // A failed prepare leaves stmt_ null. step then reports SQLITE_ERROR and finalizing null does
  // nothing, so callers need to test just the result of step.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return stmt_ != nullptr; }
  // Parameters count from 1, while the column readers below count from 0. A plain int converts
  // equally well to int64_t and double, which makes the call ambiguous; hence the int64_t{...}
  // wrappers at the call sites.
  Statement& bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& bind(int i, double v) {
    sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  Statement& bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes now. Temporaries such as the result of
    // joinCustom are gone before step runs, so a borrowed pointer would dangle.
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& blob(int i, const std::string& v) {
    sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int step() { return stmt_ == nullptr ? SQLITE_ERROR : sqlite3_step(stmt_); }
  int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  double real(int col) const { return sqlite3_column_double(stmt_, col); }
  // Serves TEXT and BLOB columns alike; the explicit length keeps zero bytes inside a log. SQLite
  // returns a null pointer for NULL and for an empty blob, and both become an empty string. The
  // copy is needed because the pointer lasts only until the next step or finalize.
  std::string text(int col) const {
    const auto* p = sqlite3_column_blob(stmt_, col);
    return p == nullptr ? "" : std::string(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// INTEGER PRIMARY KEY is SQLite's rowid under another name, which is why sqlite3_last_insert_rowid
// yields the new id. Existing tables are left unchanged, so a new column here does not reach an
// older file. In players, rated is a count; in matches, a 0 or 1 flag.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  token_hash TEXT NOT NULL UNIQUE,
  rating REAL NOT NULL, deviation REAL NOT NULL, volatility REAL NOT NULL,
  rated INTEGER NOT NULL DEFAULT 0,
  joined INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS matches (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL, finished INTEGER NOT NULL,
  player_a INTEGER, player_b INTEGER, name_a TEXT NOT NULL, name_b TEXT NOT NULL,
  outcome TEXT NOT NULL, parted INTEGER NOT NULL, ticks INTEGER NOT NULL,
  wins_a INTEGER NOT NULL, wins_b INTEGER NOT NULL, delay INTEGER NOT NULL,
  start_ms INTEGER NOT NULL, custom TEXT NOT NULL, log BLOB NOT NULL, closes TEXT NOT NULL,
  rated INTEGER NOT NULL, change_a REAL NOT NULL, change_b REAL NOT NULL);
)";

// Gives a grid cell exactly one character, a space when empty, so that splitCustom can go by
// position; psc and ptm follow, each after a bar. A bar inside psc would be read back as its end.
std::string joinCustom(const Verifier::Start& s) {
  std::string out;
  for (const std::string& cell : s.grid) out += (cell.empty() ? std::string(" ") : cell.substr(0, 1));
  return out + "|" + s.psc + "|" + s.ptm;
}

// The search for the first bar starts at 48, so one within the first 48 characters counts as grid.
// Without a first bar psc and ptm keep their values; without a second, psc takes the rest and ptm
// is left alone.
void splitCustom(const std::string& text, Verifier::Start& s) {
  for (size_t i = 0; i < s.grid.size() && i < text.size(); ++i) s.grid[i] = text[i] == ' ' ? "" : std::string(1, text[i]);
  const size_t bar = text.find('|', 48);
  if (bar == std::string::npos) return;
  const size_t bar2 = text.find('|', bar + 1);
  s.psc = text.substr(bar + 1, bar2 == std::string::npos ? std::string::npos : bar2 - bar - 1);
  if (bar2 != std::string::npos) s.ptm = text.substr(bar2 + 1);
}

class SqliteStore : public Store {
 public:
  explicit SqliteStore(sqlite3* db) : db_(db) {}
  // sqlite3_close refuses while statements are open. The methods keep theirs as locals, so they
  // are finalized by the time the store is destroyed.
  ~SqliteStore() override { sqlite3_close(db_); }

  // The message is allocated by SQLite and must be released with sqlite3_free after it is copied;
  // freeing null is harmless. When there is no message, the handle's last error is used.
  bool exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message != nullptr ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
  }

  // Looks up by token first and registers only an unknown one. A known token must come with its
  // registered name, so signing in cannot rename a player.
  std::optional<PlayerRecord> signIn(const std::string& name, const std::string& tokenHash, std::string& why) override {
    Statement find(db_, "SELECT id, name, rating, deviation, volatility, rated FROM players WHERE token_hash = ?");
    find.bind(1, tokenHash);
    if (find.step() == SQLITE_ROW) {
      PlayerRecord p{find.integer(0), find.text(1), {find.real(2), find.real(3), find.real(4)}, static_cast<int>(find.integer(5))};
      if (p.name != name) {
        why = "this player is called " + p.name;
        return std::nullopt;
      }
      return p;
    }
    Statement add(db_, "INSERT INTO players (name, token_hash, rating, deviation, volatility, joined) VALUES (?, ?, ?, ?, ?, ?)");
    const Glicko fresh;
    add.bind(1, name).bind(2, tokenHash).bind(3, fresh.rating).bind(4, fresh.deviation).bind(5, fresh.volatility);
    add.bind(6, static_cast<int64_t>(std::time(nullptr)));
    // The UNIQUE name column decides whether the name is free, with no separate query that another
    // writer could slip past.
    if (add.step() != SQLITE_DONE) {
      why = "the name " + name + " is taken";
      return std::nullopt;
    }
    return PlayerRecord{sqlite3_last_insert_rowid(db_), name, fresh, 0};
  }

  int64_t recordMatch(const MatchRecord& m, std::string& error) override {
    // IMMEDIATE takes the write lock before the ratings are read, so no other writer can change
    // them between that read and the update. A plain BEGIN would take it at the first write, when
    // the ratings read might already be stale.
    if (!exec("BEGIN IMMEDIATE", error)) return 0;
    const int64_t id = write(m, error);
    if (id == 0) {
      std::string ignored;
      exec("ROLLBACK", ignored);
      return 0;
    }
    // COMMIT can fail and leave the transaction open, and the next BEGIN would then be refused;
    // the rollback clears it. Its message goes to a separate string so that error keeps the first
    // cause.
    if (!exec("COMMIT", error)) {
      std::string ignored;
      exec("ROLLBACK", ignored);
      return 0;
    }
    return id;
  }

  // Leaves out players with too few rated matches and breaks ties by lower id. The rank is the
  // number of rows collected so far plus one, and adding 0.5 before the cast rounds positive
  // values to the nearest whole number.
  std::vector<LadderRow> top(int count) override {
    std::vector<LadderRow> rows;
    Statement q(db_, "SELECT name, rating, deviation, rated FROM players WHERE rated >= ? ORDER BY rating DESC, id LIMIT ?");
    q.bind(1, int64_t{kPlacementMatches}).bind(2, int64_t{count});
    while (q.step() == SQLITE_ROW) {
      rows.push_back({static_cast<int>(rows.size()) + 1, q.text(0), static_cast<int>(q.real(1) + 0.5),
                      static_cast<int>(q.real(2) + 0.5), static_cast<int>(q.integer(3))});
    }
    return rows;
  }

  // Counts the placed players ahead by the same order as top and adds one: with two ahead, the
  // place is 3. A player still short of kPlacementMatches gets a row with place 0, an unknown name
  // none.
  std::optional<LadderRow> placeOf(const std::string& name) override {
    Statement q(db_,
                "SELECT p.rating, p.deviation, p.rated, (SELECT COUNT(*) FROM players o WHERE o.rated >= ?1 AND "
                "(o.rating > p.rating OR (o.rating = p.rating AND o.id < p.id))) FROM players p WHERE p.name = ?2");
    q.bind(1, int64_t{kPlacementMatches}).bind(2, name);
    if (q.step() != SQLITE_ROW) return std::nullopt;
    LadderRow row{0, name, static_cast<int>(q.real(0) + 0.5), static_cast<int>(q.real(1) + 0.5), static_cast<int>(q.integer(2))};
    if (row.rated >= kPlacementMatches) row.place = static_cast<int>(q.integer(3)) + 1;
    return row;
  }

  std::optional<StoredMatch> match(int64_t id) override {
    Statement q(db_,
                "SELECT code, player_a, player_b, name_a, name_b, outcome, parted, ticks, wins_a, wins_b, delay, start_ms, "
                "custom, log, closes, rated, change_a, change_b FROM matches WHERE id = ?");
    q.bind(1, id);
    if (q.step() != SQLITE_ROW) return std::nullopt;
    StoredMatch s;
    s.id = id;
    MatchRecord& m = s.record;
    m.code = q.text(0);
    m.players = {q.integer(1), q.integer(2)};
    m.names = {q.text(3), q.text(4)};
    m.outcome = q.text(5);
    m.parted = static_cast<uint8_t>(q.integer(6));
    m.ticks = static_cast<uint32_t>(q.integer(7));
    m.wins = {static_cast<int>(q.integer(8)), static_cast<int>(q.integer(9))};
    m.delay = static_cast<int>(q.integer(10));
    m.start.startMs = q.integer(11);
    splitCustom(q.text(12), m.start);
    auto log = decodeLog(q.text(13));
    // An undecodable log makes the match count as not found, so callers do not get a record with
    // its inputs missing.
    if (!log) return std::nullopt;
    m.log = std::move(*log);
    const std::string closes = q.text(14);
    // For "7,19" this takes 7, jumps past the comma to index 2, then takes 19 and stops. An empty
    // text skips the loop.
    for (size_t i = 0; i < closes.size();) {
      const size_t comma = closes.find(',', i);
      m.dialogCloses.push_back(static_cast<uint32_t>(std::stoul(closes.substr(i, comma - i))));
      i = comma == std::string::npos ? closes.size() : comma + 1;
    }
    s.rated = q.integer(15) != 0;
    s.change = {q.real(16), q.real(17)};
    return s;
  }

  int64_t matchCount() override {
    Statement q(db_, "SELECT COUNT(*) FROM matches");
    return q.step() == SQLITE_ROW ? q.integer(0) : 0;
  }

 private:
  // Depends on recordMatch's transaction: returning 0 after the first player's update relies on
  // the rollback to undo it. Zero can mean failure because rowids assigned by SQLite to a new
  // table start at 1.
  int64_t write(const MatchRecord& m, std::string& error) {
    std::array<double, 2> change{0, 0};
    const bool rated = ratedMatch(m);
    if (rated) {
      std::array<Glicko, 2> before;
      std::array<int, 2> count{0, 0};
      // Both old ratings are collected before the update loop, since rateMatch works from the pair
      // as it stood before the match.
      for (size_t s = 0; s < 2; ++s) {
        Statement q(db_, "SELECT rating, deviation, volatility, rated FROM players WHERE id = ?");
        q.bind(1, m.players[s]);
        if (q.step() != SQLITE_ROW) {
          error = "no player " + std::to_string(m.players[s]);
          return 0;
        }
        before[s] = {q.real(0), q.real(1), q.real(2)};
        count[s] = static_cast<int>(q.integer(3));
      }
      const std::array<Glicko, 2> after = rateMatch(m, before);
      for (size_t s = 0; s < 2; ++s) {
        change[s] = after[s].rating - before[s].rating;
        Statement u(db_, "UPDATE players SET rating = ?, deviation = ?, volatility = ?, rated = ? WHERE id = ?");
        u.bind(1, after[s].rating).bind(2, after[s].deviation).bind(3, after[s].volatility);
        // The match being recorded counts towards placement: a player with 4 rated matches is
        // stored with 5.
        u.bind(4, int64_t{count[s] + 1}).bind(5, m.players[s]);
        if (u.step() != SQLITE_DONE) {
          error = sqlite3_errmsg(db_);
          return 0;
        }
      }
    }
    std::string closes;
    for (const uint32_t t : m.dialogCloses) closes += (closes.empty() ? "" : ",") + std::to_string(t);
    Statement ins(db_,
                  "INSERT INTO matches (code, finished, player_a, player_b, name_a, name_b, outcome, parted, ticks, "
                  "wins_a, wins_b, delay, start_ms, custom, log, closes, rated, change_a, change_b) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ins.bind(1, m.code).bind(2, static_cast<int64_t>(std::time(nullptr))).bind(3, m.players[0]).bind(4, m.players[1]);
    ins.bind(5, m.names[0]).bind(6, m.names[1]).bind(7, m.outcome).bind(8, int64_t{m.parted});
    ins.bind(9, int64_t{m.ticks}).bind(10, int64_t{m.wins[0]}).bind(11, int64_t{m.wins[1]}).bind(12, int64_t{m.delay});
    ins.bind(13, m.start.startMs).bind(14, joinCustom(m.start)).blob(15, encodeLog(m.log)).bind(16, closes);
    ins.bind(17, int64_t{rated ? 1 : 0}).bind(18, change[0]).bind(19, change[1]);
    if (ins.step() != SQLITE_DONE) {
      error = sqlite3_errmsg(db_);
      return 0;
    }
    return sqlite3_last_insert_rowid(db_);
  }

  sqlite3* db_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    error = "cannot open the database " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    // A failed open usually still returns a handle that must be closed, after its message has been
    // read. Closing null, the out-of-memory case, does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // Lets a locked database be retried for up to 5000 ms before a call fails as busy; BEGIN
  // IMMEDIATE depends on this when another process is writing.
  sqlite3_busy_timeout(db, 5000);
  // The store takes over the handle here, so returning nullptr below also closes the file.
  auto store = std::make_unique<SqliteStore>(db);
  // WAL with a sync at every commit: a finished match is on the disk
  // before the server says so.
  if (!store->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", error) || !store->exec(kSchema, error)) {
    error = "cannot use the database " + path + ": " + error;
    return nullptr;
  }
  return store;
}

}  // namespace rindel::server
