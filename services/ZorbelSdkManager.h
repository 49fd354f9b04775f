#pragma once
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "services/GameIDs.h"

// The one door between the game and the outside services. Lives on an object of the first
// scene and survives every scene load.
class ZorbelSdkManager : public engine::Component {
public:
    using CallBack = std::function<void()>;

    enum class RewardedPlacementName {
        DoubleCoin = 0,
        ExtraCoin = 1,
        Claim = 2,
        UnlockItem = 3,
        UnlockLevel = 4,
        SkipLevel = 5,
        ReviveHealth = 6,
        ReviveTime = 7,
        BonusLevel = 8,
        Retry = 9,
        UnlockCar = 10,
        UnlockStation = 11,
        UnlockRoad = 12,
        MergeCar = 13,
        SpeedBoost = 14,
        CashBoost = 15,
        CashReward = 16,
        DroneCash = 17,
    };
    enum class InterstitialPlacementName {
        LevelComplete = 0,
        LevelFail = 1,
        SelectionScreen = 2,
        BackButton = 3,
        HomeButton = 4,
        PauseButton = 5,
    };
    // The member's name, which is what the SDK is sent.
    static const char* PlacementText(RewardedPlacementName name);
    static const char* PlacementText(InterstitialPlacementName name);

    static constexpr const char* kGameIdsResource = "GameIdsFile";
    // -1 (or absent): not asked yet, 0: declined, 1: accepted.
    static constexpr const char* kConsentKey = "AdsConsent";
    static constexpr int kGameScene = 1;

    // Never creates a facade: null until the first scene's facade exists.
    static ZorbelSdkManager* Agent() { return _instance; }

    static GameIDs gameids;
    static IDs myGameIds;
    // Whether myGameIds is a record of the file; false before reading and after any fault.
    static bool hasGameIds;
    // Why there is no selected record, or empty.
    static std::string gameIdsError;
    // The platform the desktop build stands in for; its record is the one selected.
    static std::string platformName;

    bool enableLogs = false;
    // The mediation SDK key, filled by the app from its build setting; empty runs test mode.
    std::string sdkKey;
    // What happens once the SDK is ready (or adverts are off): by default the game scene is
    // loaded unless something else has already left the first scene.
    std::function<void()> onReadyLoadScene;

    void ShowRewardedVideo(RewardedPlacementName name, CallBack successCallBack,
                           CallBack noVideoCallBack);
    bool IsRewardedAvailable();
    void ShowInterstitial(InterstitialPlacementName name, CallBack successCallBack);
    bool IsInterstitialAvailable() const { return false; }
    void ShowRateUs();
    void LoadGameIds();
    static std::string GetAdmobAppID();

    // The advert-consent question is the game's to ask, once; the answer is kept.
    bool NeedsConsentAnswer() const;
    void AnswerConsent(bool consent);

    // True once the mediation SDK reported ready; false while adverts are off.
    bool sdkReady() const { return sdkReady_; }
    bool adsOff() const { return adsOff_; }

    // The services' log switch: lines go out only while the facade's enableLogs is on.
    static bool LogsEnabled();
    static void WriteLog(const std::string& text);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void InIt();
    void OnSdkInitialized();
    void RequestAds();
    void ReadyToPlay();
    static void ReadGameIds();
    static void GetIdByName();
    static std::string GetPlatformName();
    static void NoGameIds(const std::string& fault);

    // The kept answer, read from the store once: -1 not asked yet, 0 declined, 1 accepted.
    int ConsentAnswer() const;

    static ZorbelSdkManager* _instance;
    static constexpr int kUnread = -2;
    mutable int consentAnswer_ = kUnread;
    bool sdkReady_ = false;
    bool adsOff_ = false;
};
