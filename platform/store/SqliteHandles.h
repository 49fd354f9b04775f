#pragma once

#include <filesystem>
#include <memory>
#include <string>

// SQLite's own types, declared here so that no header of ours needs <sqlite3.h>.
struct sqlite3;
struct sqlite3_stmt;

namespace engine::sqlite {

struct CloseDatabase {
    void operator()(sqlite3* db) const;
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
};

using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Opens (or creates) a read-write connection. On failure returns null, the reason and, when
// asked, SQLite's result code.
Database OpenConnection(const std::filesystem::path& path, std::string* reason,
                        int* code = nullptr);

// A statement kept for the life of the connection; null if it does not compile.
Statement Prepare(sqlite3* db, const char* sql);

// Resets a statement and clears its bindings when it goes out of scope, so a cached statement
// never keeps a read transaction open between calls.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse();
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_;
};

}  // namespace engine::sqlite
