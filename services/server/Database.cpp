#include "server/Database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>

namespace rl::server {
namespace {

// Each step takes the schema from its index to the next version. Never edit a step that has
// shipped: add one.
constexpr std::array kSchemaSteps{
    // 1: user id bindings (token digests only; the address that made one, for the operator).
    R"(CREATE TABLE identities(
           user_id TEXT PRIMARY KEY NOT NULL,
           digest BLOB NOT NULL CHECK(length(digest) = 32),
           address TEXT NOT NULL DEFAULT '',
           bound_at INTEGER NOT NULL DEFAULT (unixepoch())
       ) WITHOUT ROWID;)",
    // 2: the ranked ladder. Players and their ratings and tiers; every counted race once; the
    // weekly league by week, tier and division; best times all time (week -1) and by week;
    // end-of-week grants, one per player and week.
    R"(CREATE TABLE players(
           user_id TEXT PRIMARY KEY NOT NULL,
           name TEXT NOT NULL DEFAULT '',
           nation INTEGER NOT NULL DEFAULT 0,
           rating INTEGER NOT NULL,
           races INTEGER NOT NULL DEFAULT 0,
           wins INTEGER NOT NULL DEFAULT 0,
           tier INTEGER NOT NULL DEFAULT 0
       ) WITHOUT ROWID;
       CREATE INDEX players_by_rating ON players(rating DESC);
       CREATE INDEX players_by_nation ON players(nation, rating DESC);
       CREATE TABLE races(
           race_id TEXT PRIMARY KEY NOT NULL,
           at INTEGER NOT NULL,
           a TEXT NOT NULL, b TEXT NOT NULL,
           result_of_a INTEGER NOT NULL,
           distance INTEGER NOT NULL,
           time_a REAL, time_b REAL
       ) WITHOUT ROWID;
       CREATE TABLE league(
           week INTEGER NOT NULL, user_id TEXT NOT NULL,
           tier INTEGER NOT NULL, division INTEGER NOT NULL,
           points INTEGER NOT NULL DEFAULT 0, races INTEGER NOT NULL DEFAULT 0,
           PRIMARY KEY(week, user_id)
       ) WITHOUT ROWID;
       CREATE INDEX league_by_division ON league(week, tier, division, points DESC);
       CREATE TABLE divisions(
           week INTEGER NOT NULL, tier INTEGER NOT NULL, division INTEGER NOT NULL, size INTEGER NOT NULL,
           PRIMARY KEY(week, tier, division)
       ) WITHOUT ROWID;
       CREATE TABLE best_times(
           distance INTEGER NOT NULL, bike INTEGER NOT NULL, week INTEGER NOT NULL, user_id TEXT NOT NULL,
           time REAL NOT NULL,
           PRIMARY KEY(distance, bike, week, user_id)
       ) WITHOUT ROWID;
       CREATE INDEX best_times_board ON best_times(distance, bike, week, time);
       CREATE TABLE grants(
           grant_id TEXT PRIMARY KEY NOT NULL,
           user_id TEXT NOT NULL, week INTEGER NOT NULL,
           tier INTEGER NOT NULL, place INTEGER NOT NULL,
           coins INTEGER NOT NULL, medals INTEGER NOT NULL,
           paid INTEGER NOT NULL DEFAULT 0,
           UNIQUE(user_id, week)
       );
       CREATE TABLE ladder_state(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;)",
};

}  // namespace

int Database::SchemaVersion() { return static_cast<int>(kSchemaSteps.size()); }

std::unique_ptr<Database> Database::Open(const std::string& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = path + " is not a regular file";
        return nullptr;
    }
    auto db = std::make_unique<Database>(Key{}, path);
    if (sqlite3_open_v2(path.c_str(), &db->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open the database " + path + ": " + db->lastError();
        return nullptr;
    }
    if (!db->configure(error) || !db->migrate(error)) return nullptr;
    return db;
}

Database::~Database() {
    statements_.clear();  // finalised before the connection closes
    sqlite3_close(db_);
}

bool Database::configure(std::string& error) {
    sqlite3_busy_timeout(db_, 5000);
    // A file that is not SQLite, or one that is damaged, fails here: refused, never overwritten.
    SqlStatement check(db_, "PRAGMA quick_check");
    if (!check.step() || check.text(0) != "ok") {
        error = path_ + " is not a readable database (" + lastError() + ")";
        return false;
    }
    check.run();
    SqlStatement wal(db_, "PRAGMA journal_mode=WAL");
    if (!wal.step() || wal.text(0) != "wal") {
        error = "cannot put " + path_ + " in WAL mode: " + lastError();
        return false;
    }
    wal.run();
    // NORMAL in WAL mode: a killed process loses nothing that was committed (only a power cut
    // may lose the last transactions), and commits need no fsync each.
    // SQLite's own page cache (2 MB by default) fills with the identities of the players coming
    // in, about a hundred bytes each, until full; the system keeps the file's pages cached as well,
    // so a small one serves the lookups of a Hello as fast.
    if (!exec("PRAGMA synchronous=NORMAL") || !exec("PRAGMA foreign_keys=ON") || !exec("PRAGMA cache_size=-256")) {
        error = "cannot configure " + path_ + ": " + lastError();
        return false;
    }
    return true;
}

int Database::userVersion() {
    SqlStatement version(db_, "PRAGMA user_version");
    return version.step() ? static_cast<int>(version.integer(0)) : -1;
}

bool Database::migrate(std::string& error) {
    const int found = userVersion();
    if (found < 0 || found > SchemaVersion()) {
        error = path_ + " has schema version " + std::to_string(found) + ", this server knows up to " +
                std::to_string(SchemaVersion()) + " (written by a newer server?)";
        return false;
    }
    if (found == SchemaVersion()) return true;
    const bool ok = transaction([&] {
        for (int v = found; v < SchemaVersion(); ++v)
            if (!exec(kSchemaSteps[static_cast<std::size_t>(v)])) return false;
        const std::string setVersion = "PRAGMA user_version=" + std::to_string(SchemaVersion());
        return exec(setVersion.c_str());
    });
    if (!ok) error = "cannot bring " + path_ + " to schema version " + std::to_string(SchemaVersion()) + ": " + lastError();
    return ok;
}

SqlStatement& Database::statement(const char* sql) {
    auto& slot = statements_[sql];
    if (!slot) slot = std::make_unique<SqlStatement>(db_, sql);
    return slot->reset();
}

bool Database::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool Database::transaction(const std::function<bool()>& f) {
    if (depth_ > 0) return f();
    // IMMEDIATE: the write lock is taken at the start, so a second process on the same file
    // waits instead of failing half-way through.
    if (!exec("BEGIN IMMEDIATE")) return false;
    ++depth_;
    bool ok = false;
    try {
        ok = f();
    } catch (...) {
        --depth_;
        exec("ROLLBACK");
        throw;
    }
    --depth_;
    if (ok && exec("COMMIT")) return true;
    exec("ROLLBACK");
    return false;
}

int Database::changes() const { return sqlite3_changes(db_); }

std::string Database::lastError() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

}  // namespace rl::server
