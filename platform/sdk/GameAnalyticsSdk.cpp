/*
 * Turns calls and mediation impressions into recorded events, with fixed text names in place of
 * enum values. Initialize reports the settings as they stand at that call, so they must be filled
 * in first. Subscribing installs a listener that captures this object; Unsubscribe removes it, and
 * both a new subscription and the destructor go through there. Progression and advert events are
 * recorded whether or not Initialize has run.
 */
#include "platform/sdk/GameAnalyticsSdk.h"

#include "platform/core/Log.h"
#include "platform/sdk/MediationSdk.h"

namespace engine::sdk {

GameAnalyticsSdk::GameAnalyticsSdk(std::shared_ptr<AnalyticsJournal> journal)
    : recorder_("game_analytics", std::move(journal)) {}

// The listener captures this, so it must be gone before the recorder is destroyed.
GameAnalyticsSdk::~GameAnalyticsSdk() {
    Unsubscribe();
}

void GameAnalyticsSdk::Initialize() {
    ++initializeCount_;
    initialized_ = true;
    nlohmann::json fields;
    // Made an array up front, so with no platforms the field is [] and not null.
    fields["platforms"] = nlohmann::json::array();
    for (const auto& entry : settings_.platforms)
        fields["platforms"].push_back(PlatformName(entry.platform));
    // Only the first entry decides the two key flags: Android without keys followed by an iPhone
    // with both still gives false for each, though both platforms are listed above.
    const GaPlatformEntry* first = settings_.platforms.empty() ? nullptr : &settings_.platforms[0];
    fields["gameKeySet"] = first && !first->gameKey.empty();
    fields["secretKeySet"] = first && !first->secretKey.empty();
    fields["submitAverageFps"] = settings_.submitAverageFps;
    fields["submitCriticalFps"] = settings_.submitCriticalFps;
    fields["nativeErrorReporting"] = settings_.nativeErrorReporting;
    fields["submitErrors"] = settings_.submitErrors;
    fields["infoLogInBuild"] = settings_.infoLogInBuild;
    fields["infoLogInEditor"] = settings_.infoLogInEditor;
    fields["useAppBuildNumber"] = settings_.useAppBuildNumber;
    fields["criticalFpsThreshold"] = settings_.criticalFpsThreshold;
    // A missing key only warns; the SDK still counts as initialised and the event is recorded.
    if (!fields["gameKeySet"].get<bool>() || !fields["secretKeySet"].get<bool>())
        Log::Warning("GameAnalyticsSdk: initialised without a game key and secret key");
    recorder_.Record("initialize", std::move(fields));
}

void GameAnalyticsSdk::SubscribeToMediationImpressions(MediationSdk& mediation) {
    // Without this, subscribing twice to the same mediation would record each impression twice,
    // and the first token would be lost.
    Unsubscribe();
    mediation_ = &mediation;
    // Runs when the mediation delivers its queued events, not inside ShowRewardedAd.
    impressionToken_ = mediation.AddImpressionListener([this](const AdInfo& ad) {
        recorder_.Record("ad_impression", {{"adUnitId", ad.adUnitId},
                                           {"network", ad.networkName},
                                           {"networkPlacement", ad.networkPlacement},
                                           {"placement", ad.placement},
                                           {"revenue", ad.revenue},
                                           {"isTest", ad.isTest}});
    });
    recorder_.Record("impression_hook");
}

// Whether a listener is installed is told by mediation_ alone; the token means nothing once that
// is null. Repeated calls do nothing.
void GameAnalyticsSdk::Unsubscribe() {
    if (!mediation_) return;
    mediation_->RemoveImpressionListener(impressionToken_);
    mediation_ = nullptr;
}

void GameAnalyticsSdk::AddProgressionEvent(GaProgressionStatus status,
                                           const std::string& progression01,
                                           const std::string& progression02, int score) {
    recorder_.Record("progression", {{"status", StatusName(status)},
                                     {"progression01", progression01},
                                     {"progression02", progression02},
                                     {"score", score}});
}

void GameAnalyticsSdk::AddAdEvent(GaAdAction action, GaAdType adType, const std::string& adSdkName,
                                  const std::string& placement) {
    recorder_.Record("ad", {{"action", ActionName(action)},
                            {"adType", AdTypeName(adType)},
                            {"adSdkName", adSdkName},
                            {"placement", placement}});
}

const char* GameAnalyticsSdk::StatusName(GaProgressionStatus status) {
    switch (status) {
        case GaProgressionStatus::Start:
            return "start";
        case GaProgressionStatus::Fail:
            return "fail";
        case GaProgressionStatus::Complete:
            return "complete";
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new status lacks a name.
    return "start";
}

const char* GameAnalyticsSdk::ActionName(GaAdAction action) {
    switch (action) {
        case GaAdAction::Clicked:
            return "clicked";
        case GaAdAction::Show:
            return "show";
        case GaAdAction::FailedShow:
            return "failed_show";
        case GaAdAction::RewardReceived:
            return "reward_received";
        case GaAdAction::Loaded:
            return "loaded";
    }
    return "show";
}

const char* GameAnalyticsSdk::AdTypeName(GaAdType adType) {
    switch (adType) {
        case GaAdType::RewardedVideo:
            return "rewarded_video";
        case GaAdType::Interstitial:
            return "interstitial";
    }
    return "rewarded_video";
}

const char* GameAnalyticsSdk::PlatformName(GaPlatform platform) {
    switch (platform) {
        case GaPlatform::Android:
            return "android";
        case GaPlatform::IPhone:
            return "iphone";
    }
    return "android";
}

}  // namespace engine::sdk
