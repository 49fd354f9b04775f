/*
 * Starts the analytics SDKs and sends level events to two of them, app analytics and game
 * analytics. InIt is the entry point: it fills in the keys for the selected platform, initializes
 * game analytics, links it to the mediation's impressions, then starts Airbridge and the Firebase
 * check. The level methods hold no state of their own and fetch the hub on each call.
 */
#include "services/ZB_AnalyticsManager.h"

#include <cstdint>

#include "platform/core/Log.h"
#include "services/AirbridgeManager.h"
#include "services/ServiceAgent.h"
#include "services/ServiceSdks.h"
#include "services/ZorbelSdkManager.h"

using engine::sdk::AppAnalyticsSdk;
using engine::sdk::GaProgressionStatus;

ZB_AnalyticsManager* ZB_AnalyticsManager::_instance = nullptr;

const char* ZB_AnalyticsManager::TypeName(AnalyticsTypes type) {
    switch (type) {
        case AnalyticsTypes::UnlockStation:
            return "UnlockStation";
        case AnalyticsTypes::UnlockRoad:
            return "UnlockRoad";
    }
    // Reached only by a value outside the enumerators handled above; it yields an empty name, not
    // null.
    return "";
}

ZB_AnalyticsManager* ZB_AnalyticsManager::Agent() {
    return FindOrCreateService(_instance, "ZB_AnalyticsManager");
}

void ZB_AnalyticsManager::Awake() {
    ClaimServiceInstance(_instance, *this);
}

void ZB_AnalyticsManager::OnDestroy() {
    ReleaseServiceInstance(_instance, *this);
}

void ZB_AnalyticsManager::InIt() {
    auto& hub = ServiceSdks::Hub();
    // The keys must be in place before the game-analytics SDK starts.
    if (ZorbelSdkManager::hasGameIds) SetGAIds();
    hub.gameAnalytics().Initialize();
    hub.gameAnalytics().SubscribeToMediationImpressions(hub.mediation());
    AirbridgeManager::Agent()->Initialize();
    FirebaseIniT();
    ZorbelSdkManager::WriteLog(":* GameAnalytics Initialized!");
}

// Only starts the dependency check; the default app is obtained later, in the callback, and only
// if the status is Available. InIt therefore returns without waiting for the result.
void ZB_AnalyticsManager::FirebaseIniT() {
    ZorbelSdkManager::WriteLog(":* Firebase InIt Called.");
    // The answer comes on a worker thread: it takes the switch and the SDK with it and
    // touches nothing else.
    const bool logs = ZorbelSdkManager::LogsEnabled();
    // A plain pointer into the hub, which does not keep it alive: the hub has to outlive the
    // check.
    AppAnalyticsSdk* app = &ServiceSdks::Hub().appAnalytics();
    app->CheckAndFixDependencies([logs, app](engine::sdk::DependencyStatus status) {
        if (status == engine::sdk::DependencyStatus::Available) {
            app->ObtainDefaultApp();
            if (logs) engine::Log::Info(":* Firebase is ready!");
            return;
        }
        if (logs)
            engine::Log::Error(std::string(":* Could not resolve all Firebase dependencies: ") +
                               AppAnalyticsSdk::StatusName(status));
    });
}

// Both SDKs get the same type name and level. App analytics takes the number as a 64-bit integer,
// while game analytics takes it twice, as text and as a value: level 7 is sent as "7" and 7.
void ZB_AnalyticsManager::GameStartAnalytics(AnalyticsTypes type, int levelNo) {
    auto& hub = ServiceSdks::Hub();
    hub.appAnalytics().LogEvent(AppAnalyticsSdk::kEventLevelStart, TypeName(type),
                                static_cast<std::int64_t>(levelNo));
    hub.gameAnalytics().AddProgressionEvent(GaProgressionStatus::Start, TypeName(type),
                                            std::to_string(levelNo), levelNo);
}

// Unlike the start event, this carries a fixed name, so the report does not tell which type of
// unlock failed.
void ZB_AnalyticsManager::GameFailAnalytics(int levelNo) {
    auto& hub = ServiceSdks::Hub();
    hub.appAnalytics().LogEvent(AppAnalyticsSdk::kEventLevelEnd, "Level_Fail",
                                static_cast<std::int64_t>(levelNo));
    hub.gameAnalytics().AddProgressionEvent(GaProgressionStatus::Fail, "Level_Fail",
                                            std::to_string(levelNo), levelNo);
}

void ZB_AnalyticsManager::GameCompleteAnalytics(int levelNo) {
    auto& hub = ServiceSdks::Hub();
    // Completion is logged as a level-up event, while a failure uses the level-end event; reports
    // built on these names depend on the difference.
    hub.appAnalytics().LogEvent(AppAnalyticsSdk::kEventLevelUp, "Level_Complete",
                                static_cast<std::int64_t>(levelNo));
    hub.gameAnalytics().AddProgressionEvent(GaProgressionStatus::Complete, "Level_Complete",
                                            std::to_string(levelNo), levelNo);
}

void ZB_AnalyticsManager::AdTrackingAnalytics(const std::string&, const std::string&) {}

// Rebuilds the platform list from the selected record. Old entries are removed first, so repeated
// calls do not pile up and the list ends with one entry or none.
void ZB_AnalyticsManager::SetGAIds() {
    auto& settings = ServiceSdks::Hub().gameAnalytics().settings();
    const IDs& ids = ZorbelSdkManager::myGameIds;
    while (!settings.platforms.empty()) settings.platforms.erase(settings.platforms.begin());
    // The match is exact and case-sensitive: "IOS" is recognised, "iOS" is not.
    if (ids.platform == "Android")
        settings.platforms.push_back({engine::sdk::GaPlatform::Android, "", ""});
    else if (ids.platform == "IOS")
        settings.platforms.push_back({engine::sdk::GaPlatform::IPhone, "", ""});
    // With an unknown platform the list stays empty and the options below keep their earlier
    // values.
    if (settings.platforms.empty()) return;
    // Index 0 is the entry just added, as the list was emptied before.
    settings.platforms[0].gameKey = ids.gameKey_GameAnaytics;
    settings.platforms[0].secretKey = ids.secretKey_GameAnaytics;
    settings.submitAverageFps = true;
    settings.submitCriticalFps = true;
    settings.nativeErrorReporting = true;
    settings.submitErrors = true;
    settings.infoLogInBuild = true;
    settings.infoLogInEditor = true;
    settings.useAppBuildNumber = true;
    settings.criticalFpsThreshold = 30;
}
