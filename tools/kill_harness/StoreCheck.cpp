/*
 * Works out what a store file must hold from a journal of writes, and reads what it does hold.
 * ReadJournal turns the text into acknowledged commits plus at most one still open, and
 * ReadStoreFile turns the database into the same Entries map, so Compare can set the two side by
 * side. Compare replays the commits in journal order over the starting entries, which makes the
 * last write to a key win. The file then has to equal that map, or that map with the open commit
 * applied as a whole. Nothing is kept between calls.
 */
#include "tools/kill_harness/StoreCheck.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace killharness {

namespace {

// The store's own test write at open; never the game's.
constexpr const char* kProbeKey = "\x01store-open-check";

// Takes two digits at a time, "4d" giving 'M'. An odd count is refused, and an empty text gives
// empty bytes and true, which is how an empty string value gets through.
bool FromHex(const std::string& hex, std::string* bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes->clear();
    for (size_t n = 0; n < hex.size(); n += 2) {
        char* end = nullptr;
        const std::string pair = hex.substr(n, 2);
        const long byte = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) return false;
        bytes->push_back(static_cast<char>(byte));
    }
    return true;
}

bool ParseWrite(const std::string& line, std::string* key, Value* value) {
    std::istringstream words(line);
    std::string w, hexKey, kind, text;
    if (!(words >> w >> hexKey >> kind) || w != "w" || kind.size() != 1) return false;
    words >> text;  // an empty string's hex is empty
    if (!FromHex(hexKey, key)) return false;
    value->kind = kind[0];
    char* end = nullptr;
    switch (value->kind) {
        case 'i':
            value->i = std::strtoll(text.c_str(), &end, 10);
            // For an empty text strtoll leaves end on the closing zero, so without the first test
            // a missing number would count as 0.
            return !text.empty() && *end == '\0';
        case 'f':
            value->f = std::strtod(text.c_str(), &end);
            return !text.empty() && *end == '\0';
        case 's':
            return FromHex(text, &value->s);
        default:
            return false;
    }
}

void Apply(Entries& onto, const Entries& commit) {
    for (const auto& [key, value] : commit) onto[key] = value;
}

// A missing key gives the bare word nothing; a stored string of that word shows in quotes, so the
// two stay apart in a report.
std::string Shown(const Entries& entries, const std::string& key) {
    auto it = entries.find(key);
    return it == entries.end() ? "nothing" : it->second.Text();
}

}  // namespace

bool Value::operator==(const Value& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case 'i':
            return i == other.i;
        case 'f':
            // NaN is unequal to itself, so without the second test a NaN that was kept would be
            // reported as lost.
            return f == other.f || (std::isnan(f) && std::isnan(other.f));
        default:
            return s == other.s;
    }
}

std::string Value::Text() const {
    char text[48];
    switch (kind) {
        case 'i':
            return std::to_string(i);
        case 'f':
            // 17 significant digits tell any two doubles apart, so values that compare unequal
            // also read differently in a report.
            std::snprintf(text, sizeof text, "%.17g", f);
            return text;
        default:
            return "\"" + s + "\"";
    }
}

bool ReadJournal(const std::string& text, Journal* journal, std::string* error) {
    *journal = Journal{};
    Entries open;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line == "c") {
            journal->commits.push_back(std::move(open));
            // A moved-from map may hold anything; the next commit must start empty.
            open.clear();
        } else if (line == "x") {
            ++journal->refused;
            open.clear();
        } else {
            std::string key;
            Value value;
            if (!ParseWrite(line, &key, &value)) {
                // Only the very last line can have been cut short by the kill.
                if (lines.peek() == EOF && !text.ends_with("\n")) break;
                *error = "line " + std::to_string(number) + ": \"" + line + "\" is not a write";
                return false;
            }
            open[key] = value;
        }
    }
    journal->underWay = std::move(open);
    return true;
}

std::vector<std::string> Compare(const Entries& before, const Journal& journal,
                                 const Entries& inFile) {
    Entries without = before;
    for (const Entries& commit : journal.commits) Apply(without, commit);
    if (inFile == without) return {};
    Entries with = without;
    Apply(with, journal.underWay);
    if (inFile == with) return {};

    std::vector<std::string> problems;
    auto check = [&](const std::string& key) {
        auto at = inFile.find(key);
        auto expected = without.find(key);
        if (at != inFile.end() && expected != without.end() && at->second == expected->second)
            return;
        if (at == inFile.end() && expected == without.end()) return;
        problems.push_back(
            "\"" + key + "\": the game was told " + Shown(without, key) + " was kept" +
            (journal.underWay.contains(key) ? " (or " + Shown(with, key) + ", under way)"
                                            : std::string()) +
            "; the file holds " + Shown(inFile, key));
    };
    for (const auto& [key, value] : without) check(key);
    // The first loop finds keys that are lost or changed, this one keys the file has and should
    // not; skipping those in `without` keeps each key to one line.
    for (const auto& [key, value] : inFile)
        if (!without.contains(key)) check(key);
    if (problems.empty()) problems.push_back("the commit under way is in the file only in part");
    return problems;
}

FileState ReadStoreFile(const std::filesystem::path& file) {
    FileState state;
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error rather than a new empty store.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state.problem = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return state;
    }
    state.opened = true;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        state.intact = text && std::string(text) == "ok";
        if (!state.intact) state.problem = text ? text : "integrity check failed";
    } else {
        state.problem = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    // The final sqlite3_finalize also runs when the SELECT is skipped; a null there does nothing,
    // the old pointer would be freed twice.
    statement = nullptr;

    // A game killed while its very first open was under way may not have made the table yet.
    const char* sql = "SELECT key, kind, value FROM entries";
    if (state.intact && sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* key = static_cast<const char*>(sqlite3_column_blob(statement, 0));
            // Keys are taken as bytes with their length, so a zero byte or invalid UTF-8 inside
            // survives. SQLite returns null for an empty blob, which the guard turns into an empty
            // key.
            const std::string name(key ? key : "", sqlite3_column_bytes(statement, 0));
            if (name == kProbeKey) continue;
            const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            Value value;
            const std::string kindName = kind ? kind : "";
            if (kindName == "int") {
                value.kind = 'i';
                value.i = sqlite3_column_int64(statement, 2);
            } else if (kindName == "float") {
                value.kind = 'f';
                // SQLite stores a NaN as NULL, and sqlite3_column_double would read that as 0.
                value.f = sqlite3_column_type(statement, 2) == SQLITE_NULL
                              ? std::nan("")
                              : sqlite3_column_double(statement, 2);
            } else {
                value.kind = 's';
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 2));
                value.s.assign(bytes ? bytes : "", sqlite3_column_bytes(statement, 2));
            }
            state.entries[name] = value;
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return state;
}

}  // namespace killharness
