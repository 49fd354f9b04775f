#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/KeyValueStore.h"

namespace engine {

// A store that keeps its values in memory only; for tests.
class MemoryStore : public KeyValueStore {
public:
    int GetInt(const std::string& key, int defaultValue = 0) override;
    double GetFloat(const std::string& key, double defaultValue = 0) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, double value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) override;
    std::vector<Entry> AllEntries() override;
    std::string SaveProblem() const override { return saveProblem_; }

    // Stands in for a store that could not be made: what is set lives only as long as this.
    void SetSaveProblem(std::string problem) { saveProblem_ = std::move(problem); }

private:
    const Entry* Find(const std::string& key, Entry::Kind kind) const;
    Entry& Replace(const std::string& key, Entry::Kind kind);

    std::map<std::string, Entry> entries_;
    std::string saveProblem_;
};

}  // namespace engine
