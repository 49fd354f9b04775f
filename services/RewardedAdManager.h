#pragma once
#include <string>

#include "platform/core/Component.h"
#include "services/ZorbelSdkManager.h"

namespace engine::sdk {
struct AdInfo;
}

// Keeps one rewarded video loaded for the selected record's unit, shows it under a placement
// and calls the game back when it is closed.
class RewardedAdManager : public engine::Component {
public:
    static RewardedAdManager* Agent();
    // The stored instance or null; never creates one (for the state dump).
    static RewardedAdManager* Current() { return _instance; }

    int retryAttempt = 0;
    ZorbelSdkManager::CallBack rewardedSuccessCallBack;
    ZorbelSdkManager::CallBack noAdCallBack;
    std::string adFailedMessage = "null";

    // Seconds before the next load after `failures` failures in a row.
    static float RetryDelay(int failures);

    void InitializeRewardedAds();
    bool IsRewardedAvailable();
    void ShowRewardedAd(ZorbelSdkManager::RewardedPlacementName name,
                        ZorbelSdkManager::CallBack rewardSuccess,
                        ZorbelSdkManager::CallBack noVideoAvailable);
    bool initialized() const { return initialized_; }

    void Awake() override;
    void OnDestroy() override;

private:
    void LoadRewardedAd();
    void OnLoaded(const engine::sdk::AdInfo& ad);
    void OnLoadFailed(const std::string& message);
    void OnDisplayed(const engine::sdk::AdInfo& ad);
    void OnDisplayFailed(const engine::sdk::AdInfo& ad);
    void OnClicked(const engine::sdk::AdInfo& ad);
    void OnHidden(const engine::sdk::AdInfo& ad);
    void OnRewardReceived(const engine::sdk::AdInfo& ad);
    void OnRevenuePaid(const engine::sdk::AdInfo& ad);
    void RunSuccessAndReload();

    static RewardedAdManager* _instance;
    bool initialized_ = false;
};
