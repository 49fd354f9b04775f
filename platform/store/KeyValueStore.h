#pragma once

#include <string>
#include <vector>

namespace engine {

// Integers, floats and strings by key. A key holds one kind at a time: reading it as another
// kind gives the caller's default, and setting it as another kind replaces it.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual int GetInt(const std::string& key, int defaultValue = 0) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.f) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) = 0;

    struct Entry {
        std::string key;
        enum class Kind { Int, Float, String };
        Kind kind = Kind::Int;
        int i = 0;
        float f = 0;
        std::string s;
    };
    // Every entry, sorted by key (byte order).
    virtual std::vector<Entry> AllEntries() = 0;
};

}  // namespace engine
