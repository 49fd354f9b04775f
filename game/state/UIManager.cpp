#include "game/state/UIManager.h"

#include <algorithm>

#include <cmath>

#include "game/boosts/InterstitialLoader.h"
#include "game/presentation/AudioManager.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/MergeManager.h"
#include "game/progression/RoadsManager.h"
#include "game/progression/StationManager.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/Label.h"

UIManager* UIManager::Instance = nullptr;
engine::Event<OnBoarding::choices> UIManager::OnClick;

namespace {
constexpr int kCashMultiplier = 3;
constexpr const char* kBoughtCar = "car1x";
using Placement = ZorbelSdkManager::RewardedPlacementName;
using Method = Enums::BuyingMethod;

// A NaN or infinite amount would spoil the stored balance for good.
bool IsUsableAmount(float amount, const char* operation) {
    if (std::isfinite(amount)) return true;
    engine::Log::Warning(std::string("UIManager.") + operation + " ignored the amount " +
                         engine::FormatGeneral(amount));
    return false;
}
}  // namespace

void UIManager::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
}

void UIManager::Start() {
    if (Instance != this) return;
    LoadMoney();
    // The HUD's start: the purchase buttons show their state from the saved progress.
    CheckAllButtonValidations();
}

void UIManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// ---------------------------------------------------------------- wallet

void UIManager::LoadMoney() {
    if (!SaveSystem::Instance) {
        engine::Log::Error("UIManager: no SaveSystem to load the balance from");
        return;
    }
    if (!_moneyText) engine::Log::Warning("UIManager: no money label to show the balance");
    money = SaveSystem::Instance->GetMoney();
    WriteMoneyLabel();
}

float UIManager::AddMoney(float amount) {
    if (!IsUsableAmount(amount, "AddMoney")) return 0;
    const float added = static_cast<float>(MultiplierResult()) * amount;
    money += added;
    Persist();
    WriteMoneyLabel();
    CheckAllButtonValidations();
    return added;
}

void UIManager::SubtractMoney(float ammount) {
    if (!IsUsableAmount(ammount, "SubtractMoney")) return;
    money -= ammount;
    Persist();
    WriteMoneyLabel();
    CheckAllButtonValidations();
}

void UIManager::RewardMoney(float amount) {
    if (!IsUsableAmount(amount, "RewardMoney")) return;
    SaveSystem* save = SaveSystem::Instance;
    if (!save) {
        engine::Log::Error("UIManager: no SaveSystem to credit the reward to");
        return;
    }
    save->SetMoney(save->GetMoney() + amount);
    money = save->GetMoney();
    WriteMoneyLabel();
}

int UIManager::MultiplierResult() {
    return canMultiply ? kCashMultiplier : 1;
}

void UIManager::Persist() {
    if (!SaveSystem::Instance) {
        engine::Log::Error("UIManager: no SaveSystem to store the balance in");
        return;
    }
    SaveSystem::Instance->SetMoney(money);
}

void UIManager::WriteMoneyLabel() {
    if (MoneyConverter::Instance) {
        MoneyConverter::Instance->ConvertMoneyToString(money, _moneyText);
    } else if (_moneyText) {
        _moneyText->text = MoneyConverter::ToText(money);
    }
}

// ---------------------------------------------------------------- purchase buttons

void UIManager::CheckAllButtonValidations() {
    ++validationCount;
    const auto validators = buttonValidators_;  // a check may register or unregister others
    for (const auto& v : validators) v.validate();
}

void UIManager::RegisterButtonValidator(const void* owner, std::function<void()> validate,
                                        int rank) {
    if (!owner || !validate) {
        engine::Log::Warning("UIManager: ignored a button validator without owner or check");
        return;
    }
    auto after = std::find_if(buttonValidators_.begin(), buttonValidators_.end(),
                              [rank](const ButtonValidator& v) { return v.rank > rank; });
    buttonValidators_.insert(after, {owner, rank, std::move(validate)});
}

void UIManager::UnregisterButtonValidator(const void* owner) {
    std::erase_if(buttonValidators_, [owner](const ButtonValidator& v) { return v.owner == owner; });
}

// ---------------------------------------------------------------- purchase presses

void UIManager::AddCar() {
    PlayClick();
    // Before the purchase: the tutorial counts the cars from before this press.
    RaiseOnClick(OnBoarding::choices::addcar);
    if (!CarSpawnerManager::Instance) {
        engine::Log::Error("UIManager: no CarSpawnerManager to buy a car from");
        return;
    }
    Purchase(CarSpawnerManager::Instance->state, Placement::UnlockCar,
             &UIManager::SpawnCarOnWatchVideo, &UIManager::SpawnCarOnWatchInterstitial,
             [](UIManager& ui) { ui.BuyCar(Method::BoughtByCurrency); });
}

void UIManager::MergeCar() {
    PlayClick();
    if (!MergeManager::Instance) {
        engine::Log::Error("UIManager: no MergeManager to merge with");
        return;
    }
    const auto state = MergeManager::Instance->state;
    if (state == Enums::ButtonValidationState::NoCurrency) engine::Log::Info("NoCurrency");
    Purchase(state, Placement::MergeCar, &UIManager::MergeCarOnWatchVideo,
             &UIManager::MergeCarOnWatchInterstitial,
             [](UIManager& ui) { ui.BuyMerge(Method::BoughtByCurrency); });
}

void UIManager::UnlockNewStation() {
    PlayClick();
    if (!StationManager::Instance) {
        engine::Log::Error("UIManager: no StationManager to unlock a station with");
        return;
    }
    Purchase(StationManager::Instance->state, Placement::UnlockStation,
             &UIManager::UnlockStationOnWatchVideo, &UIManager::UnlockNewStationOnWatchInterstitial,
             [](UIManager& ui) { ui.BuyStation(Method::BoughtByCurrency); });
}

void UIManager::AddNewRoad() {
    PlayClick();
    RaiseOnClick(OnBoarding::choices::addroad);
    if (!RoadsManager::Instance) {
        engine::Log::Error("UIManager: no RoadsManager to build a road with");
        return;
    }
    Purchase(RoadsManager::Instance->state, Placement::UnlockRoad, &UIManager::AddRoadOnWatchVideo,
             &UIManager::AddRoadOnWatchInterstitial,
             [](UIManager& ui) { ui.BuyRoad(Method::BoughtByCurrency); });
}

void UIManager::Purchase(Enums::ButtonValidationState state, Placement placement, Callback onVideo,
                         Callback onInterstitial, const std::function<void(UIManager&)>& buyNow) {
    if (state == Enums::ButtonValidationState::NoCurrency) {
        RequestVideo(placement, onVideo);
        return;
    }
    // Without a pacing timer in the scene nothing asks for interstitials.
    if (InterstitialLoader::instance && InterstitialLoader::instance->canLoadInterstitial) {
        RequestInterstitial(onInterstitial);
        return;
    }
    buyNow(*this);
}

void UIManager::RequestVideo(Placement placement, Callback onVideo) {
    engine::Ref<UIManager> self(this);
    ZorbelSdkManager::CallBack success = [self, onVideo] {
        if (self) (self.get()->*onVideo)();
    };
    if (rewardedVideoRequest) {
        rewardedVideoRequest(placement, std::move(success));
        return;
    }
    ZorbelSdkManager* facade = ZorbelSdkManager::Agent();
    if (!facade) {
        engine::Log::Warning("UIManager: no SDK facade to show a rewarded video");
        return;
    }
    facade->ShowRewardedVideo(placement, std::move(success), nullptr);
}

void UIManager::RequestInterstitial(Callback onInterstitial) {
    engine::Ref<UIManager> self(this);
    ZorbelSdkManager::CallBack done = [self, onInterstitial] {
        if (self) (self.get()->*onInterstitial)();
    };
    constexpr auto kPlacement = ZorbelSdkManager::InterstitialPlacementName::LevelComplete;
    if (interstitialRequest) {
        interstitialRequest(kPlacement, std::move(done));
        return;
    }
    ZorbelSdkManager* facade = ZorbelSdkManager::Agent();
    if (!facade) {
        // No interstitial can be shown anyway; the purchase must not be lost.
        engine::Log::Warning("UIManager: no SDK facade to ask for an interstitial");
        done();
        return;
    }
    facade->ShowInterstitial(kPlacement, std::move(done));
}

// ---------------------------------------------------------------- advert callbacks

void UIManager::SpawnCarOnWatchInterstitial() {
    BuyCar(Method::BoughtByCurrency);
    ResetPacing();
}

void UIManager::MergeCarOnWatchInterstitial() {
    BuyMerge(Method::BoughtByCurrency);
    ResetPacing();
}

void UIManager::UnlockNewStationOnWatchInterstitial() {
    BuyStation(Method::BoughtByCurrency);
    ResetPacing();
}

void UIManager::AddRoadOnWatchInterstitial() {
    BuyRoad(Method::BoughtByCurrency);
    ResetPacing();
}

void UIManager::SpawnCarOnWatchVideo() {
    BuyCar(Method::BoughtByWatchingAds);
    ResetPacing();
}

void UIManager::MergeCarOnWatchVideo() {
    BuyMerge(Method::BoughtByWatchingAds);
    ResetPacing();
}

void UIManager::UnlockStationOnWatchVideo() {
    BuyStation(Method::BoughtByWatchingAds);
    ResetPacing();
}

void UIManager::AddRoadOnWatchVideo() {
    ResetPacing();
    BuyRoad(Method::BoughtByWatchingAds);
}

void UIManager::TapTapClicked() {
    RaiseOnClick(OnBoarding::choices::taptap);
}

// ---------------------------------------------------------------- purchase steps

void UIManager::BuyCar(Enums::BuyingMethod method) {
    if (!CarSpawnerManager::Instance) {
        engine::Log::Error("UIManager: no CarSpawnerManager to buy a car from");
        return;
    }
    CarSpawnerManager::Instance->OnClickAddCar(kBoughtCar, method);
}

void UIManager::BuyMerge(Enums::BuyingMethod method) {
    if (!MergeManager::Instance) {
        engine::Log::Error("UIManager: no MergeManager to merge with");
        return;
    }
    MergeManager::Instance->OnClickMerge(method);
}

void UIManager::BuyStation(Enums::BuyingMethod method) {
    if (!StationManager::Instance) {
        engine::Log::Error("UIManager: no StationManager to unlock a station with");
        return;
    }
    // The unlock runs for a while; it belongs to the HUD so it lives as long as the HUD.
    StartCoroutine(StationManager::Instance->OnClickUnlockNewStation(method));
}

void UIManager::BuyRoad(Enums::BuyingMethod method) {
    if (!RoadsManager::Instance) {
        engine::Log::Error("UIManager: no RoadsManager to build a road with");
        return;
    }
    RoadsManager::Instance->OnClickAddNewRoad(method);
}

void UIManager::RaiseOnClick(OnBoarding::choices choice) {
    if (OnClick.Count() == 0) return;
    OnClick.Invoke(choice);
}

void UIManager::PlayClick() {
    if (AudioManager::Instance) AudioManager::Instance->PlaySFX(SFX::ButtonClick, 1);
}

void UIManager::ResetPacing() {
    if (InterstitialLoader::instance) InterstitialLoader::instance->ResetCounter();
}
