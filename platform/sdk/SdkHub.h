#pragma once
#include <filesystem>
#include <memory>

#include "platform/core/Threads.h"
#include "platform/sdk/AdsOptions.h"
#include "platform/sdk/AnalyticsJournal.h"
#include "platform/sdk/AppAnalyticsSdk.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/DebugConsole.h"
#include "platform/sdk/GameAnalyticsSdk.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/ReviewApi.h"

namespace engine::sdk {

struct SdkHubOptions {
    AdsOptions ads;
    ReviewOptions review;
    std::filesystem::path dataFolder;  // empty: analytics stay in memory
    size_t consoleCapacity = DebugConsole::kDefaultCapacity;
    // Without them the app-analytics dependency check is answered in Update.
    bool workerThreads = kThreadsAvailable;
};

// Every outside SDK the game talks to, owned together and ticked once per frame by whoever
// owns the hub. Members are declared so that the mediation SDK outlives the analytics hook.
class SdkHub {
public:
    explicit SdkHub(const SdkHubOptions& options = {});

    MediationSdk& mediation() { return mediation_; }
    GameAnalyticsSdk& gameAnalytics() { return gameAnalytics_; }
    AppAnalyticsSdk& appAnalytics() { return appAnalytics_; }
    AttributionSdk& attribution() { return attribution_; }
    ReviewApi& review() { return review_; }
    DebugConsole& console() { return console_; }
    const AnalyticsJournal& journal() const { return *journal_; }

    // Delivers every SDK's due callbacks on the calling (main) thread.
    void Update(float unscaledDt);

private:
    std::shared_ptr<AnalyticsJournal> journal_;
    MediationSdk mediation_;
    GameAnalyticsSdk gameAnalytics_;
    AppAnalyticsSdk appAnalytics_;
    AttributionSdk attribution_;
    ReviewApi review_;
    DebugConsole console_;
};

}  // namespace engine::sdk
