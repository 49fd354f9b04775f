#pragma once

#include <string>
#include <vector>

namespace engine {

// Integers, floats (held as doubles, so a balance keeps every coin) and strings by key. A key holds
// one kind at a time: reading it as another kind gives the caller's default, and setting it as
// another kind replaces it.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual int GetInt(const std::string& key, int defaultValue = 0) = 0;
    virtual double GetFloat(const std::string& key, double defaultValue = 0) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, double value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) = 0;

    struct Entry {
        std::string key;
        enum class Kind { Int, Float, String };
        Kind kind = Kind::Int;
        int i = 0;
        double f = 0;
        std::string s;
    };
    // Every entry, sorted by key (byte order).
    virtual std::vector<Entry> AllEntries() = 0;

    // Why what is set is not being kept right now, in words for the player; empty while every
    // write is kept. A store that cannot keep a write still reads it back until the end.
    virtual std::string SaveProblem() const { return {}; }
    // Once a frame: a store holding writes it could not keep tries again from here.
    virtual void Poll() {}
    // The writes between BeginBatch and its EndBatch land as one change: a process killed
    // before the outermost EndBatch has returned keeps none of them, one killed after keeps
    // them all. Batches nest; reads inside a batch see its writes. Use StoreBatch.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
};

// Every store write made in its scope is one atomic change (see KeyValueStore::BeginBatch).
class StoreBatch {
public:
    explicit StoreBatch(KeyValueStore& store) : store_(store) { store_.BeginBatch(); }
    ~StoreBatch() { store_.EndBatch(); }
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

private:
    KeyValueStore& store_;
};

}  // namespace engine
