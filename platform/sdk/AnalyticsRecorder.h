#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sdk/AnalyticsJournal.h"

namespace engine::sdk {

// One analytics stand-in's events: kept in memory for tests and written to the shared journal.
// Every event gets "sdk" (which stand-in) and "event" (what happened). Thread-safe.
class AnalyticsRecorder {
public:
    AnalyticsRecorder(std::string sdkName, std::shared_ptr<AnalyticsJournal> journal);

    void Record(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    std::vector<nlohmann::json> events() const;
    // Events whose "event" is the given name.
    std::vector<nlohmann::json> events(const std::string& event) const;
    void Clear();

private:
    std::string sdkName_;
    std::shared_ptr<AnalyticsJournal> journal_;
    mutable std::mutex mutex_;
    std::vector<nlohmann::json> events_;
};

}  // namespace engine::sdk
