/*
 * Brings up the advert mediation SDK and passes the game's advert, consent and review requests to
 * the managers that serve them. Awake claims the single instance, then Start reads the identifiers
 * and takes one of two routes: with a record, InIt asks the SDK to start and its callback goes on
 * in OnSdkInitialized; without one, adverts are marked off. Both routes start analytics and end in
 * ReadyToPlay, which opens the game. The identifiers are static and rebuilt by each read, so check
 * hasGameIds before relying on myGameIds.
 */
#include "services/ZorbelSdkManager.h"

#include <array>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/store/KeyValueStore.h"
#include "services/InterstitialAdManager.h"
#include "services/RewardedAdManager.h"
#include "services/SdkHubTicker.h"
#include "services/ServiceSdks.h"
#include "services/StoreReviewManager.h"
#include "services/ZB_AnalyticsManager.h"

ZorbelSdkManager* ZorbelSdkManager::_instance = nullptr;
GameIDs ZorbelSdkManager::gameids;
IDs ZorbelSdkManager::myGameIds;
bool ZorbelSdkManager::hasGameIds = false;
std::string ZorbelSdkManager::gameIdsError;
std::string ZorbelSdkManager::platformName = "Android";

namespace {

// Looked up by position: the order must follow the numeric values of RewardedPlacementName, so
// value 16 gives "CashReward". A member added or moved in the enum has to be matched here.
constexpr std::array<const char*, 18> kRewardedNames = {
    "DoubleCoin",   "ExtraCoin",  "Claim",      "UnlockItem", "UnlockLevel", "SkipLevel",
    "ReviveHealth", "ReviveTime", "BonusLevel", "Retry",      "UnlockCar",   "UnlockStation",
    "UnlockRoad",   "MergeCar",   "SpeedBoost", "CashBoost",  "CashReward",  "DroneCash"};
constexpr std::array<const char*, 6> kInterstitialNames = {
    "LevelComplete", "LevelFail", "SelectionScreen", "BackButton", "HomeButton", "PauseButton"};

template <size_t N>
const char* NameAt(const std::array<const char*, N>& names, int index) {
    // A value cast from outside the enum gives an empty name instead of a read past the array.
    if (index < 0 || index >= static_cast<int>(N)) return "";
    return names[static_cast<size_t>(index)];
}

}  // namespace

const char* ZorbelSdkManager::PlacementText(RewardedPlacementName name) {
    return NameAt(kRewardedNames, static_cast<int>(name));
}

const char* ZorbelSdkManager::PlacementText(InterstitialPlacementName name) {
    return NameAt(kInterstitialNames, static_cast<int>(name));
}

bool ZorbelSdkManager::LogsEnabled() {
    return _instance && _instance->enableLogs;
}

void ZorbelSdkManager::WriteLog(const std::string& text) {
    if (LogsEnabled()) engine::Log::Info(text);
}

void ZorbelSdkManager::Awake() {
    // A second facade removes its own object and leaves the first in charge. OnDestroy compares
    // with this for the same reason: the duplicate's end must not clear the pointer to the first.
    if (_instance && _instance != this) {
        engine().Destroy(gameObject());
        return;
    }
    _instance = this;
    engine().DontDestroyOnLoad(gameObject());
    if (!GetComponent<SdkHubTicker>()) gameObject().AddComponent<SdkHubTicker>();
    // The overlays ask every frame whether the question is due: read it now, while loading.
    ConsentAnswer();
}

int ZorbelSdkManager::ConsentAnswer() const {
    // An absent key is cached as -1, which differs from kUnread (-2), so even "not asked yet"
    // costs one store read and not one per frame.
    if (consentAnswer_ == kUnread) consentAnswer_ = engine().store().GetInt(kConsentKey, -1);
    return consentAnswer_;
}

void ZorbelSdkManager::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void ZorbelSdkManager::Start() {
    // A duplicate turned away by Awake must not read the identifiers or start the SDK again.
    if (_instance != this) return;
    LoadGameIds();
    if (!hasGameIds) {
        // Without identifiers there is nothing to show adverts for; the game still opens.
        adsOff_ = true;
        ZB_AnalyticsManager::Agent()->InIt();
        ReadyToPlay();
        return;
    }
    InIt();
}

void ZorbelSdkManager::LoadGameIds() {
    ReadGameIds();
}

std::string ZorbelSdkManager::GetAdmobAppID() {
    ReadGameIds();
    return myGameIds.admobAppId;
}

void ZorbelSdkManager::ReadGameIds() {
    // Everything is cleared first, so each early return below leaves no identifiers from an
    // earlier read.
    gameids = GameIDs{};
    myGameIds = IDs{};
    hasGameIds = false;
    gameIdsError.clear();
    engine::Engine* current = engine::Engine::Current();
    if (!current) return NoGameIds("no engine to load it from");
    std::string error;
    const auto text = current->resources().LoadText(kGameIdsResource, &error);
    if (!text) return NoGameIds("cannot be read: " + error);
    auto parsed = GameIDs::Parse(*text, &error);
    if (!parsed) return NoGameIds("is broken: " + error);
    gameids = std::move(*parsed);
    // Searches gameids, so it has to follow the assignment above. With no record for the platform,
    // gameids stays filled while hasGameIds stays false.
    GetIdByName();
}

void ZorbelSdkManager::GetIdByName() {
    const IDs* record = gameids.Find(GetPlatformName());
    if (!record) return NoGameIds("has no record for platform \"" + GetPlatformName() + "\"");
    myGameIds = *record;
    hasGameIds = true;
}

std::string ZorbelSdkManager::GetPlatformName() {
    return platformName;
}

void ZorbelSdkManager::NoGameIds(const std::string& fault) {
    gameIdsError = std::string(kGameIdsResource) + " " + fault;
    // A fault in the build's own data: reported whatever the log switch says.
    engine::Log::Error(gameIdsError + "; adverts are off");
}

void ZorbelSdkManager::InIt() {
    auto& mediation = ServiceSdks::Hub().mediation();
    mediation.SetSdkKey(sdkKey);
    // The SDK may answer after this facade is gone; the Ref then tests false and the callback does
    // nothing.
    engine::Ref<ZorbelSdkManager> self(this);
    mediation.Initialize([self](const engine::sdk::SdkConfiguration&) {
        if (self) self->OnSdkInitialized();
    });
}

void ZorbelSdkManager::OnSdkInitialized() {
    // A repeated ready report would start analytics and the rewarded adverts again, since those
    // steps don't check for it here.
    if (sdkReady_) return;
    sdkReady_ = true;
    auto& mediation = ServiceSdks::Hub().mediation();
    if (enableLogs) {
        WriteLog(":* MAX SDK Initialized");
        mediation.ShowMediationDebugger();
        mediation.SetVerboseLogging(true);
    }
    // The flag carries the player's own answer; unasked means no consent.
    mediation.SetHasUserConsent(ConsentAnswer() == 1);
    mediation.SetIsAgeRestrictedUser(false);
    ZB_AnalyticsManager::Agent()->InIt();
    // Comes after the consent and age flags, so the first advert request is made with both already
    // set.
    RequestAds();
    ReadyToPlay();
}

void ZorbelSdkManager::RequestAds() {
    WriteLog(":* RequestAds Called");
    if (!myGameIds.rewardedVideoAdId.empty()) RewardedAdManager::Agent()->InitializeRewardedAds();
}

void ZorbelSdkManager::ReadyToPlay() {
    if (onReadyLoadScene) {
        onReadyLoadScene();
        return;
    }
    // The splash loads the game scene too; whichever comes first enters it.
    if (engine().activeSceneIndex() == 0) engine().LoadScene(kGameScene);
}

bool ZorbelSdkManager::NeedsConsentAnswer() const {
    const int answer = ConsentAnswer();
    // Any stored value other than 0 or 1, say 7, counts as unanswered: the question is asked
    // again, and until then OnSdkInitialized reports no consent.
    return answer != 0 && answer != 1;
}

void ZorbelSdkManager::AnswerConsent(bool consent) {
    consentAnswer_ = consent ? 1 : 0;
    engine().store().SetInt(kConsentKey, consentAnswer_);
    // Before the SDK is ready the answer is only kept; OnSdkInitialized passes it on later.
    if (sdkReady_) ServiceSdks::Hub().mediation().SetHasUserConsent(consent);
}

void ZorbelSdkManager::ShowRewardedVideo(RewardedPlacementName name, CallBack successCallBack,
                                         CallBack noVideoCallBack) {
    RewardedAdManager::Agent()->ShowRewardedAd(name, std::move(successCallBack),
                                               std::move(noVideoCallBack));
}

bool ZorbelSdkManager::IsRewardedAvailable() {
    return RewardedAdManager::Agent()->IsRewardedAvailable();
}

void ZorbelSdkManager::ShowInterstitial(InterstitialPlacementName name, CallBack successCallBack) {
    InterstitialAdManager::Agent()->ShowInterstitial(name, std::move(successCallBack));
}

void ZorbelSdkManager::ShowRateUs() {
    // Reuses a manager that already exists, so repeated calls don't pile up objects.
    StoreReviewManager* manager = engine().FindObjectOfType<StoreReviewManager>();
    if (!manager) manager = &engine().CreateObject("").AddComponent<StoreReviewManager>();
    manager->RateUs();
}
