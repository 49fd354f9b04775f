#pragma once
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/sdk/AdsOptions.h"

namespace engine::sdk {

// What the mediation knows about one advert: who filled it and where it was shown.
struct AdInfo {
    std::string adUnitId;
    std::string networkName;
    std::string networkPlacement;  // the network's own identifier of the slot
    std::string placement;         // the text the game gave at show time; empty until shown
    double revenue = 0;
    bool isTest = false;

    // The SDK's one-line text form, used in logs.
    std::string ToString() const;
};

struct SdkConfiguration {
    bool isTestMode = false;
};

// The full-screen advert being shown; the window draws it and the player answers it.
struct ActiveAdvert {
    std::string adUnitId;
    std::string placement;
    std::string networkName;
    float secondsLeft = 0;
    bool isTest = false;
    bool canClose = false;  // the countdown has run out: closing now reports a reward received
};

// Rewarded-video events. Every handler runs on the main thread, from Update.
struct RewardedAdEvents {
    std::function<void(const std::string& adUnitId, const AdInfo&)> onLoaded;
    std::function<void(const std::string& adUnitId, int errorCode, const std::string& message)>
        onLoadFailed;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onDisplayed;
    std::function<void(const std::string& adUnitId, int errorCode, const std::string& message,
                       const AdInfo&)>
        onDisplayFailed;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onClicked;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onHidden;
    std::function<void(const std::string& adUnitId, const std::string& rewardLabel, int amount,
                       const AdInfo&)>
        onRewardReceived;
    std::function<void(const std::string& adUnitId, const AdInfo&)> onRevenuePaid;
};

// A simulated advert-mediation SDK: rewarded video only, driven by Update, seeded.
class MediationSdk {
public:
    enum class Answer { Watch, Close, Fail };
    using InitCallback = std::function<void(const SdkConfiguration&)>;
    using ImpressionListener = std::function<void(const AdInfo&)>;
    using MessageHook = std::function<void(const std::string&)>;

    static constexpr int kErrorNotReady = -24;
    static constexpr int kErrorDisplayFailed = -23;
    static constexpr int kErrorNotInitialized = -5;
    static constexpr const char* kRewardLabel = "Reward";

    explicit MediationSdk(AdsOptions options = {});

    static std::optional<AdsOptions> ParseAdsOptions(const std::string& text, std::string* error) {
        return AdsOptions::Parse(text, error);
    }

    // The key itself is never kept: only whether one was given. Empty means test mode.
    void SetSdkKey(const std::string& key) { hasSdkKey_ = !key.empty(); }
    bool hasSdkKey() const { return hasSdkKey_; }
    bool isTestMode() const { return !hasSdkKey_; }
    void Initialize(InitCallback callback);
    bool isInitialized() const { return initialized_; }

    void SetHasUserConsent(bool consent) { hasUserConsent_ = consent; }
    bool hasUserConsent() const { return hasUserConsent_; }
    void SetIsAgeRestrictedUser(bool restricted) { ageRestrictedUser_ = restricted; }
    bool isAgeRestrictedUser() const { return ageRestrictedUser_; }
    void SetVerboseLogging(bool verbose) { verbose_ = verbose; }
    bool verboseLogging() const { return verbose_; }
    void ShowMediationDebugger() { debuggerVisible_ = true; }
    void HideMediationDebugger() { debuggerVisible_ = false; }
    bool isMediationDebuggerVisible() const { return debuggerVisible_; }

    // Replaces the handlers; unset members are simply not called.
    void SetRewardedAdEvents(RewardedAdEvents events) { events_ = std::move(events); }
    void LoadRewardedAd(const std::string& adUnitId);
    bool IsRewardedAdReady(const std::string& adUnitId) const;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement);

    // The player's (or a scenario's) answers to the advert on screen.
    void WatchToEnd();
    void CloseEarly();
    // The advert's close button: with the reward-received event once the countdown has run
    // out, without it before (hidden is reported either way).
    void PressClose();
    void ClickAdvert();
    const std::optional<ActiveAdvert>& activeAdvert() const { return active_; }

    // Scripts how the next shown advert ends: Watch/Close answer it on the first Update after
    // it appears, Fail makes the show itself fail to display.
    void SetNextAnswer(Answer answer) { nextAnswer_ = answer; }
    void SetAutoAnswer(AdAutoAnswer answer) { options_.autoAnswer = answer; }
    const AdsOptions& options() const { return options_; }
    void SetOptions(const AdsOptions& options);

    // Impression (revenue) reports, for analytics integrations. Returns a token for removal.
    int AddImpressionListener(ImpressionListener listener);
    void RemoveImpressionListener(int token);

    // Where the SDK's own notices and verbose lines go; the engine log by default.
    void SetMessageHook(MessageHook hook) { messageHook_ = std::move(hook); }

    void Update(float unscaledDt);

private:
    struct Unit {
        enum class State { Idle, Loading, Ready } state = State::Idle;
        float secondsLeft = 0;
        AdInfo ad;
    };
    struct PendingInit {
        float secondsLeft = 0;
        InitCallback callback;
    };

    void AdvanceInit(float dt);
    void AdvanceLoads(float dt);
    void AdvanceAdvert(float dt);
    void FinishLoad(const std::string& adUnitId, Unit& unit);
    void EndAdvert(bool rewarded);
    void AnnounceTestModeOnce();
    void ReportImpression(const AdInfo& ad);
    void Verbose(const std::string& text) const;
    void Post(std::function<void()> event) { queue_.push_back(std::move(event)); }
    void DeliverQueued();
    AdInfo MakeAd(const std::string& adUnitId);

    AdsOptions options_;
    std::mt19937 rng_;
    bool hasSdkKey_ = false;
    bool initialized_ = false;
    bool testModeAnnounced_ = false;
    bool hasUserConsent_ = false;
    bool ageRestrictedUser_ = false;
    bool verbose_ = false;
    bool debuggerVisible_ = false;
    std::vector<PendingInit> pendingInits_;
    std::map<std::string, Unit> units_;
    std::optional<ActiveAdvert> active_;
    AdInfo activeAd_;
    std::optional<Answer> nextAnswer_;
    std::optional<Answer> activeAnswer_;
    RewardedAdEvents events_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::pair<int, ImpressionListener>> impressionListeners_;
    int nextListenerToken_ = 1;
    MessageHook messageHook_;
};

}  // namespace engine::sdk
