#pragma once
// The server's own records on a node of its own: one SQLite file in WAL mode. Every write runs
// in a transaction, so a process killed at any moment leaves the file as it was before or after
// the write, never between. The schema carries its version; an older file is brought up to date
// at open, a newer or damaged one is refused rather than replaced.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "server/SqlStatement.h"

struct sqlite3;

namespace rl::server {

class Database {
public:
    // The schema this server writes.
    static int SchemaVersion();

    // Opens or creates the file; nullptr and a reason when it is not a database of ours.
    static std::unique_ptr<Database> Open(const std::string& path, std::string& error);
    // Only Open makes one (the key is private).
    struct Key {
    private:
        Key() = default;
        friend class Database;
    };
    Database(Key, std::string path) : path_(std::move(path)) {}
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // One statement per text, prepared once: callers pass string literals.
    SqlStatement& statement(const char* sql);
    // Runs f in one transaction: committed when f returns true, rolled back otherwise.
    // Transactions nest: an inner one joins the outer.
    bool transaction(const std::function<bool()>& f);
    bool exec(const char* sql);
    // Rows the last write changed.
    int changes() const;
    const std::string& path() const { return path_; }
    std::string lastError() const;

private:
    bool configure(std::string& error);
    bool migrate(std::string& error);
    int userVersion();

    std::string path_;
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, std::unique_ptr<SqlStatement>> statements_;
    int depth_ = 0;
};

}  // namespace rl::server
