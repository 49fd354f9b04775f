/*
 * Ties SQLite connections and statements to owning handles, so that each is released on every path
 * out of a scope.
 */
#include "platform/store/SqliteHandles.h"

#include <sqlite3.h>

namespace engine::sqlite {

void CloseDatabase::operator()(sqlite3* db) const {
    // The v2 close tolerates statements not yet finalized: SQLite puts off the real close until
    // they are.
    sqlite3_close_v2(db);
}

void FinalizeStatement::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

Database OpenConnection(const std::filesystem::path& path, std::string* reason, int* code) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Owned before rc is checked, because a failed open usually still yields a handle that must be
    // closed. It also carries the detailed error; without one, rc has to do.
    Database db(raw);
    if (rc != SQLITE_OK) {
        if (code) *code = db ? sqlite3_extended_errcode(db.get()) : rc;
        if (reason) *reason = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    return db;
}

Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    return Statement(raw);
}

StatementUse::~StatementUse() {
    sqlite3_reset(statement_);
    // A reset alone keeps the old bindings.
    sqlite3_clear_bindings(statement_);
}

}  // namespace engine::sqlite
