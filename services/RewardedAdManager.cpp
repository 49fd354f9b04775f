/*
 * Runs the rewarded-video cycle on top of the mediation SDK: load, show, call the game back, load
 * again. InitializeRewardedAds registers the SDK events and starts the first load, and until then
 * every load is skipped and every show request takes the no-video path. ShowRewardedAd stores the
 * game's callbacks, and the SDK events decide later when the success callback runs. Failed loads
 * are retried after a growing delay.
 */
#include "services/RewardedAdManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Engine.h"
#include "services/ServiceAgent.h"
#include "services/ServiceSdks.h"

using engine::sdk::AdInfo;
using engine::sdk::GaAdAction;
using engine::sdk::GaAdType;

RewardedAdManager* RewardedAdManager::_instance = nullptr;

namespace {

// Read afresh for each call, so a change of the selected record takes effect at the next load or
// show.
std::string AdUnit() {
    return ZorbelSdkManager::myGameIds.rewardedVideoAdId;
}

void SendAdEvent(GaAdAction action, const std::string& sdkName, const std::string& placement) {
    ServiceSdks::Hub().gameAnalytics().AddAdEvent(action, GaAdType::RewardedVideo, sdkName,
                                                  placement);
}

}  // namespace

RewardedAdManager* RewardedAdManager::Agent() {
    return FindOrCreateService(_instance, "RewardedAdManager");
}

// Doubles per failure and stops growing at six: 1 failure gives 2 s, 3 give 8 s, 6 or more give 64
// s.
float RewardedAdManager::RetryDelay(int failures) {
    return std::pow(2.f, static_cast<float>(std::min(6, failures)));
}

void RewardedAdManager::Awake() {
    ClaimServiceInstance(_instance, *this);
}

// The shared pointer is cleared only if it refers to this object, so a duplicate that Awake
// rejected cannot unseat the first manager.
void RewardedAdManager::OnDestroy() {
    ReleaseServiceInstance(_instance, *this);
    // The SDK outlives scenes; it must not call into a manager that is gone.
    if (initialized_)
        if (auto* hub = ServiceSdks::Current()) hub->mediation().SetRewardedAdEvents({});
}

void RewardedAdManager::InitializeRewardedAds() {
    // Each handler captures this Ref and checks it, so an event that arrives after the manager is
    // destroyed does nothing.
    engine::Ref<RewardedAdManager> self(this);
    engine::sdk::RewardedAdEvents events;
    events.onLoaded = [self](const std::string&, const AdInfo& ad) {
        if (self) self->OnLoaded(ad);
    };
    events.onLoadFailed = [self](const std::string&, int, const std::string& message) {
        if (self) self->OnLoadFailed(message);
    };
    events.onDisplayed = [self](const std::string&, const AdInfo& ad) {
        if (self) self->OnDisplayed(ad);
    };
    events.onDisplayFailed = [self](const std::string&, int, const std::string&, const AdInfo& ad) {
        if (self) self->OnDisplayFailed(ad);
    };
    events.onClicked = [self](const std::string&, const AdInfo& ad) {
        if (self) self->OnClicked(ad);
    };
    events.onHidden = [self](const std::string&, const AdInfo& ad) {
        if (self) self->OnHidden(ad);
    };
    events.onRewardReceived = [self](const std::string&, const std::string&, int,
                                     const AdInfo& ad) {
        if (self) self->OnRewardReceived(ad);
    };
    events.onRevenuePaid = [self](const std::string&, const AdInfo& ad) {
        if (self) self->OnRevenuePaid(ad);
    };
    ServiceSdks::Hub().mediation().SetRewardedAdEvents(std::move(events));
    // Must be set before the call below, since LoadRewardedAd returns early without it.
    initialized_ = true;
    LoadRewardedAd();
}

void RewardedAdManager::LoadRewardedAd() {
    // Until the facade has prepared rewarded video nothing loads.
    if (!initialized_) return;
    ServiceSdks::Hub().mediation().LoadRewardedAd(AdUnit());
}

// Not a pure query: each negative answer also sends a failed-show event, with the last load error
// in the placement field. Polling it would fill the analytics with such events.
bool RewardedAdManager::IsRewardedAvailable() {
    if (initialized_ && ServiceSdks::Hub().mediation().IsRewardedAdReady(AdUnit())) return true;
    SendAdEvent(GaAdAction::FailedShow, "noNetwork", adFailedMessage);
    return false;
}

void RewardedAdManager::ShowRewardedAd(ZorbelSdkManager::RewardedPlacementName name,
                                       ZorbelSdkManager::CallBack rewardSuccess,
                                       ZorbelSdkManager::CallBack noVideoAvailable) {
    // Replaces the callbacks of any earlier request.
    rewardedSuccessCallBack = std::move(rewardSuccess);
    noAdCallBack = std::move(noVideoAvailable);
    if (!IsRewardedAvailable()) {
        // Emptied before the call, so a callback that asks for another video can store its own
        // without it being wiped afterwards.
        if (auto callback = std::exchange(noAdCallBack, nullptr)) callback();
        LoadRewardedAd();
        return;
    }
    ServiceSdks::Hub().mediation().ShowRewardedAd(AdUnit(), ZorbelSdkManager::PlacementText(name));
}

void RewardedAdManager::OnLoaded(const AdInfo& ad) {
    SendAdEvent(GaAdAction::Loaded, ad.networkName, ad.networkPlacement);
    ZorbelSdkManager::WriteLog(":* Rewarded Ad Loaded: NetworkName->" + ad.networkName +
                               "Placement->" + ad.placement + "NetworkPlacement->" +
                               ad.networkPlacement + "adInfo->" + ad.ToString());
    // A success ends the run of failures, so the next failure waits 2 s again.
    retryAttempt = 0;
}

void RewardedAdManager::OnLoadFailed(const std::string& message) {
    ZorbelSdkManager::WriteLog(":* Rewarded Ad Load Failed: " + message);
    // Kept for the failed-show event that IsRewardedAvailable sends.
    adFailedMessage = message;
    // Counted before the delay is worked out, so the first retry waits 2 s, not 1 s.
    ++retryAttempt;
    // A pending retry is never cancelled, as the SDK ignores a load already under way.
    Invoke("LoadRewardedAd", RetryDelay(retryAttempt), [this] { LoadRewardedAd(); });
}

void RewardedAdManager::OnDisplayed(const AdInfo& ad) {
    SendAdEvent(GaAdAction::Show, ad.networkName, ad.placement);
    ZorbelSdkManager::WriteLog(":* Rewarded Ad Displayed : " + ad.networkName + ad.placement +
                               ad.networkPlacement + ad.ToString() + " :: " + ad.ToString());
}

void RewardedAdManager::OnDisplayFailed(const AdInfo& ad) {
    SendAdEvent(GaAdAction::FailedShow, ad.networkName, ad.placement);
    ZorbelSdkManager::WriteLog(":* Rewarded Ad Failed To Display : " + ad.ToString());
    // A video that cannot be shown still pays: the player asked and waited.
    RunSuccessAndReload();
}

void RewardedAdManager::OnClicked(const AdInfo& ad) {
    SendAdEvent(GaAdAction::Clicked, ad.networkName, ad.placement);
    ZorbelSdkManager::WriteLog(":* Rewarded Ad Clicked : " + ad.ToString());
}

// Closing the video is what runs the success callback; OnRewardReceived only reports and logs.
void RewardedAdManager::OnHidden(const AdInfo& ad) {
    ZorbelSdkManager::WriteLog(":* Rewarded Ad Hidden : " + ad.ToString());
    RunSuccessAndReload();
}

void RewardedAdManager::OnRewardReceived(const AdInfo& ad) {
    SendAdEvent(GaAdAction::RewardReceived, ad.networkName, ad.placement);
    ZorbelSdkManager::WriteLog(":* Rewarded Ad Received Reward : " + ad.ToString());
}

void RewardedAdManager::OnRevenuePaid(const AdInfo& ad) {
    ZorbelSdkManager::WriteLog(":* Rewarded Ad Revenue Paid : " + ad.ToString());
}

// Shared by the hidden and display-failed events. Taking the callback out of the field first means
// it runs at most once per request, even if both events arrive. The load follows so that the next
// video is on its way.
void RewardedAdManager::RunSuccessAndReload() {
    if (auto callback = std::exchange(rewardedSuccessCallBack, nullptr)) callback();
    LoadRewardedAd();
}
