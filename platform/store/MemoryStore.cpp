/*
 * Keeps one entry per key in a sorted map, whatever its kind. Setters go through Replace and then
 * fill in the one value field of that kind; typed getters go through Find and fall back to the
 * caller's default.
 */
#include "platform/store/MemoryStore.h"

namespace engine {

// Null for a missing key and also for a kind mismatch: after SetInt("a", 5), GetFloat("a", 1.5)
// returns 1.5, yet HasKey("a") is true.
const KeyValueStore::Entry* MemoryStore::Find(const std::string& key, Entry::Kind kind) const {
    auto it = entries_.find(key);
    if (it == entries_.end() || it->second.kind != kind) return nullptr;
    return &it->second;
}

KeyValueStore::Entry& MemoryStore::Replace(const std::string& key, Entry::Kind kind) {
    Entry& entry = entries_[key];
    // Clears the value of an earlier kind, so no stale field shows up in AllEntries.
    entry = Entry{};
    entry.key = key;
    entry.kind = kind;
    return entry;
}

int MemoryStore::GetInt(const std::string& key, int defaultValue) {
    const Entry* entry = Find(key, Entry::Kind::Int);
    return entry ? entry->i : defaultValue;
}

double MemoryStore::GetFloat(const std::string& key, double defaultValue) {
    const Entry* entry = Find(key, Entry::Kind::Float);
    return entry ? entry->f : defaultValue;
}

std::string MemoryStore::GetString(const std::string& key, const std::string& defaultValue) {
    const Entry* entry = Find(key, Entry::Kind::String);
    return entry ? entry->s : defaultValue;
}

void MemoryStore::SetInt(const std::string& key, int value) {
    Replace(key, Entry::Kind::Int).i = value;
}

void MemoryStore::SetFloat(const std::string& key, double value) {
    Replace(key, Entry::Kind::Float).f = value;
}

void MemoryStore::SetString(const std::string& key, const std::string& value) {
    Replace(key, Entry::Kind::String).s = value;
}

bool MemoryStore::HasKey(const std::string& key) {
    return entries_.contains(key);
}

std::vector<KeyValueStore::Entry> MemoryStore::AllEntries() {
    std::vector<Entry> all;
    all.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) all.push_back(entry);
    return all;
}

}  // namespace engine
