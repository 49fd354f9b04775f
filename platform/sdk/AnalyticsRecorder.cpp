/*
 * Tags an event, keeps it in memory and then passes it to the journal, if there is one. The mutex
 * guards only the in-memory list; the journal has its own.
 */
#include "platform/sdk/AnalyticsRecorder.h"

#include <utility>

namespace engine::sdk {

AnalyticsRecorder::AnalyticsRecorder(std::string sdkName, std::shared_ptr<AnalyticsJournal> journal)
    : sdkName_(std::move(sdkName)), journal_(std::move(journal)) {}

void AnalyticsRecorder::Record(const std::string& event, nlohmann::json fields) {
    nlohmann::json line = nlohmann::json::object();
    line["sdk"] = sdkName_;
    line["event"] = event;
    // Moved in after the tags, so a field named "sdk" or "event" would replace them.
    for (auto& [key, value] : fields.items()) line[key] = std::move(value);
    {
        std::lock_guard lock(mutex_);
        events_.push_back(line);
    }
    // Outside the lock, so readers of events() do not wait for the disk.
    if (journal_) journal_->Append(line);
}

std::vector<nlohmann::json> AnalyticsRecorder::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<nlohmann::json> AnalyticsRecorder::events(const std::string& event) const {
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> found;
    for (const auto& line : events_)
        if (line["event"] == event) found.push_back(line);
    return found;
}

void AnalyticsRecorder::Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

}  // namespace engine::sdk
