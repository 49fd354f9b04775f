#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// What a store file must hold after the game was killed, from the journal the game kept of its
// writes (SqliteStore::StartJournal), and what it does hold.
namespace killharness {

struct Value {
    char kind = 'i';  // 'i' int, 'f' float (held as the double the file has), 's' string
    std::int64_t i = 0;
    double f = 0;
    std::string s;

    bool operator==(const Value& other) const;
    std::string Text() const;
};
using Entries = std::map<std::string, Value>;

struct Journal {
    std::vector<Entries> commits;  // in order, each one committed and acknowledged
    Entries underWay;              // a commit that had begun and had not returned
    int refused = 0;               // commits that returned a failure
};

// Reads a journal's text; false with the line and reason if it is not one.
bool ReadJournal(const std::string& text, Journal* journal, std::string* error);

// The file must hold `before` with every acknowledged commit applied on top, and the commit
// under way either whole or not at all. Empty when it does; otherwise one line per key that
// is not as it must be.
std::vector<std::string> Compare(const Entries& before, const Journal& journal,
                                 const Entries& inFile);

struct FileState {
    bool opened = false;
    bool intact = false;  // PRAGMA integrity_check said "ok"
    std::string problem;
    Entries entries;  // without the store's own test key
};

// Opens the file as the game does at start (recovering its WAL), checks it whole and reads
// every entry.
FileState ReadStoreFile(const std::filesystem::path& file);

}  // namespace killharness
