#pragma once
#include <filesystem>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

namespace engine::sdk {

// The analytics stand-ins' shared record on disk: one JSON object per line in
// <dataFolder>/analytics.jsonl, appended across runs. Any thread may append.
class AnalyticsJournal {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // An empty folder keeps nothing on disk. A folder that cannot be written is logged once
    // and the journal carries on without a file.
    explicit AnalyticsJournal(const std::filesystem::path& dataFolder);

    void Append(const nlohmann::json& event);
    bool writesFile() const { return file_.is_open(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::mutex mutex_;
    std::filesystem::path path_;
    std::ofstream file_;
};

}  // namespace engine::sdk
