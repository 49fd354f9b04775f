#pragma once
#include <string>

#include "platform/core/Component.h"

// Starts the analytics SDKs and turns the game's progression moments into events.
class ZB_AnalyticsManager : public engine::Component {
public:
    // The game's progression moments; the game maps its own enumeration onto these values.
    enum class AnalyticsTypes { UnlockStation = 0, UnlockRoad = 1 };
    static const char* TypeName(AnalyticsTypes type);

    static ZB_AnalyticsManager* Agent();
    // The stored instance or null; never creates one (for the state dump).
    static ZB_AnalyticsManager* Current() { return _instance; }

    // Runs every step again on each call: the SDKs are asked to start and register anew.
    void InIt();
    void GameStartAnalytics(AnalyticsTypes type, int levelNo);
    void GameFailAnalytics(int levelNo);
    void GameCompleteAnalytics(int levelNo);
    void AdTrackingAnalytics(const std::string& adType, const std::string& location);
    static void SetGAIds();

    void Awake() override;
    void OnDestroy() override;

private:
    void FirebaseIniT();

    static ZB_AnalyticsManager* _instance;
};
