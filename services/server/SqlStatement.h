#pragma once
// One prepared SQLite statement: values are always bound, never pasted into the text, so
// nothing a client sends can change what a statement does.
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace rl::server {

class SqlStatement {
public:
    SqlStatement(sqlite3* db, const char* sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool prepared() const { return statement_ != nullptr; }
    // Clears the last run's state and bindings; every use starts with it.
    SqlStatement& reset();
    // Parameters count from 1, as in SQLite.
    SqlStatement& bind(int index, std::string_view text);
    SqlStatement& bind(int index, std::int64_t value);
    SqlStatement& bind(int index, double value);
    SqlStatement& bindBlob(int index, const void* data, std::size_t size);
    // True while a row is there; false at the end or on an error (then failed() is true).
    bool step();
    // Runs to the end; false on an error.
    bool run();
    bool failed() const { return failed_; }

    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt* statement_ = nullptr;
    bool failed_ = false;
};

}  // namespace rl::server
