/*
 * Appends each analytics event as one JSON line to a file that earlier runs may already have
 * filled. Setup that can fail happens in the constructor, and Append does nothing when no file was
 * opened, so callers need not check first.
 */
#include "platform/sdk/AnalyticsJournal.h"

#include <system_error>

#include "platform/core/Log.h"

namespace engine::sdk {

AnalyticsJournal::AnalyticsJournal(const std::filesystem::path& dataFolder) {
    if (dataFolder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    if (ec) {
        Log::Error("AnalyticsJournal: cannot create folder " + dataFolder.string() + ": " +
                   ec.message() + "; analytics are kept in memory only");
        return;
    }
    path_ = dataFolder / kFileName;
    file_.open(path_, std::ios::app);
    if (!file_) {
        Log::Error("AnalyticsJournal: cannot open " + path_.string() +
                   " for writing; analytics are kept in memory only");
    }
}

void AnalyticsJournal::Append(const nlohmann::json& event) {
    std::lock_guard lock(mutex_);
    if (!file_.is_open()) return;
    // Invalid UTF-8 in a game-given text must not throw out of an analytics call.
    file_ << event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushed per event, so lines already written survive a later crash of the process.
    file_.flush();
}

}  // namespace engine::sdk
