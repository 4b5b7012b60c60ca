/*
 * Wraps one sqlite3_stmt so that a query reads as a chain: reset, bind, then step for rows or run
 * when none are wanted. A failed bind or step stays in failed_ until the next reset, so callers
 * check once, at the end. Column values may be read only after step returned true.
 */
#include "server/SqlStatement.h"

#include <sqlite3.h>

namespace rl::server {

SqlStatement::SqlStatement(sqlite3* db, const char* sql) {
    // The persistent flag tells SQLite that the statement will be kept and used many times.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

SqlStatement::~SqlStatement() { sqlite3_finalize(statement_); }

SqlStatement& SqlStatement::reset() {
    // A statement that did not compile starts out failed, so run reports an error and not an empty
    // success.
    failed_ = !statement_;
    if (statement_) {
        sqlite3_reset(statement_);
        // sqlite3_reset keeps the old bindings; once cleared, a parameter not bound again is NULL.
        sqlite3_clear_bindings(statement_);
    }
    return *this;
}

SqlStatement& SqlStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary may die before step.
    if (statement_ && sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                        SQLITE_TRANSIENT) != SQLITE_OK)
        failed_ = true;
    return *this;
}

SqlStatement& SqlStatement::bind(int index, std::int64_t value) {
    if (statement_ && sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

SqlStatement& SqlStatement::bind(int index, double value) {
    if (statement_ && sqlite3_bind_double(statement_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

SqlStatement& SqlStatement::bindBlob(int index, const void* data, std::size_t size) {
    if (statement_ && sqlite3_bind_blob(statement_, index, data, static_cast<int>(size), SQLITE_TRANSIENT) != SQLITE_OK)
        failed_ = true;
    return *this;
}

bool SqlStatement::step() {
    // After a failed bind the statement is not run with a value missing.
    if (!statement_ || failed_) return false;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) failed_ = true;
    return false;
}

bool SqlStatement::run() {
    while (step()) {
    }
    return !failed_;
}

// Columns count from 0, unlike parameters.
std::int64_t SqlStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }
double SqlStatement::real(int column) const { return sqlite3_column_double(statement_, column); }

std::string SqlStatement::text(int column) const {
    // NULL becomes an empty string; isNull tells the two apart.
    const auto* p = sqlite3_column_text(statement_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
             : std::string();
}

std::string SqlStatement::blob(int column) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

bool SqlStatement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

}  // namespace rl::server
