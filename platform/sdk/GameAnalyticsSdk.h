#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/AnalyticsRecorder.h"

namespace engine::sdk {

class MediationSdk;

enum class GaProgressionStatus { Start, Fail, Complete };
enum class GaAdAction { Clicked, Show, FailedShow, RewardReceived, Loaded };
enum class GaAdType { RewardedVideo, Interstitial };
enum class GaPlatform { Android, IPhone };

struct GaPlatformEntry {
    GaPlatform platform = GaPlatform::Android;
    std::string gameKey;
    std::string secretKey;
};

// Settings the game writes before Initialize. The keys stay in memory only.
struct GameAnalyticsSettings {
    std::vector<GaPlatformEntry> platforms;
    bool submitAverageFps = false;
    bool submitCriticalFps = false;
    bool nativeErrorReporting = false;
    bool submitErrors = false;
    bool infoLogInBuild = false;
    bool infoLogInEditor = false;
    bool useAppBuildNumber = false;
    int criticalFpsThreshold = 20;
};

// A simulated game-analytics SDK: progression and advert events, plus a hook into the
// mediation SDK's impression reports. Events never carry a key, only whether one was set.
class GameAnalyticsSdk {
public:
    explicit GameAnalyticsSdk(std::shared_ptr<AnalyticsJournal> journal = nullptr);
    ~GameAnalyticsSdk();
    GameAnalyticsSdk(const GameAnalyticsSdk&) = delete;
    GameAnalyticsSdk& operator=(const GameAnalyticsSdk&) = delete;

    GameAnalyticsSettings& settings() { return settings_; }
    const GameAnalyticsSettings& settings() const { return settings_; }

    // Takes the settings' first platform entry. May be called again; each call is recorded.
    void Initialize();
    bool isInitialized() const { return initialized_; }
    int initializeCount() const { return initializeCount_; }

    // Records every impression the mediation SDK reports from now on; a second call replaces
    // the first subscription. The mediation SDK must outlive this object.
    void SubscribeToMediationImpressions(MediationSdk& mediation);
    bool isSubscribedToMediation() const { return mediation_ != nullptr; }

    void AddProgressionEvent(GaProgressionStatus status, const std::string& progression01,
                             const std::string& progression02, int score);
    void AddAdEvent(GaAdAction action, GaAdType adType, const std::string& adSdkName,
                    const std::string& placement);

    std::vector<nlohmann::json> events() const { return recorder_.events(); }
    std::vector<nlohmann::json> events(const std::string& event) const {
        return recorder_.events(event);
    }

    static const char* StatusName(GaProgressionStatus status);
    static const char* ActionName(GaAdAction action);
    static const char* AdTypeName(GaAdType adType);
    static const char* PlatformName(GaPlatform platform);

private:
    void Unsubscribe();

    AnalyticsRecorder recorder_;
    GameAnalyticsSettings settings_;
    bool initialized_ = false;
    int initializeCount_ = 0;
    MediationSdk* mediation_ = nullptr;  // not owned
    int impressionToken_ = 0;
};

}  // namespace engine::sdk
