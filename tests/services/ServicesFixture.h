/*
 * Gives service tests an in-process engine wired to a simulated SDK hub, so ads, analytics and
 * network state can be driven by ticking time by hand. SetUp only fills in options; a test may
 * still change them until MakeEngine hands them to the hub, installs it and registers the scenes.
 * Boot then loads scene 0, which creates the facade from the fixture's fields. TearDown takes the
 * engine down and puts back the static state that would otherwise carry over into the next test.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/network/Network.h"
#include "platform/resources/Resources.h"
#include "platform/sdk/SdkHub.h"
#include "services/ServiceSdks.h"
#include "services/ZorbelSdkManager.h"

// Two platforms with every identifier the services read; secrets are recognisable text.
inline const char* kTestGameIds = R"({"id": [
  {"platform": "Android", "admobAppId": "android-admob", "rewardedVideoAdId": "android-rv",
   "gameKey_GameAnaytics": "android-game-key-SECRET", "secretKey_GameAnaytics": "android-secret-SECRET",
   "appToken_Airbridge": "android-token-SECRET", "appName_Airbridge": "loopway"},
  {"platform": "IOS", "admobAppId": "ios-admob", "rewardedVideoAdId": "ios-rv",
   "gameKey_GameAnaytics": "ios-game-key-SECRET", "secretKey_GameAnaytics": "ios-secret-SECRET",
   "appToken_Airbridge": "ios-token-SECRET", "appName_Airbridge": "loopway"}
]})";

// An engine with a boot scene holding the facade and an empty game scene, over a fresh
// in-memory SDK hub. Subclasses adjust the settings before Boot().
class ServicesFixture : public ::testing::Test {
protected:
    engine::sdk::SdkHubOptions hubOptions;
    std::string gameIdsText = kTestGameIds;
    bool enableLogs = false;
    std::string sdkKey;
    std::function<void(ZorbelSdkManager&)> configureFacade;
    std::function<void(engine::Engine&)> extraBootObjects;

    std::shared_ptr<engine::sdk::SdkHub> hub;
    std::unique_ptr<engine::Engine> engine;
    // Borrowed pointer, filled in while scene 0 loads. It stays null in tests that call MakeEngine
    // without Boot.
    ZorbelSdkManager* facade = nullptr;

    void SetUp() override {
        hubOptions.ads.initDelay = 0.2f;
        hubOptions.ads.latency = 0.1f;
        hubOptions.ads.countdown = 1.f;
        // With Wait an advert stays open until the test answers it, through SetNextAnswer or
        // WatchToEnd.
        hubOptions.ads.autoAnswer = engine::sdk::AdAutoAnswer::Wait;
        hubOptions.review.requestDelay = 0.1f;
    }

    void TearDown() override {
        // The dependency checks must finish while hub and engine still exist, so this wait
        // precedes the reset. The hub is null if the test never reached MakeEngine.
        if (hub) hub->appAnalytics().WaitForDependencyChecks();
        engine.reset();
        ServiceSdks::Reset();
        // These are static members, so they outlive the engine; a platform or id set by one test
        // would otherwise be seen by the next.
        ZorbelSdkManager::platformName = "Android";
        ZorbelSdkManager::gameids = {};
        ZorbelSdkManager::myGameIds = {};
        ZorbelSdkManager::hasGameIds = false;
    }

    // Builds the engine and hub, without loading a scene.
    void MakeEngine() {
        hub = std::make_shared<engine::sdk::SdkHub>(hubOptions);
        ServiceSdks::Install(hub);
        engine = std::make_unique<engine::Engine>();
        engine->network().SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        engine->resources().AddText(ZorbelSdkManager::kGameIdsResource, gameIdsText);
        // The lambda reads the fixture's fields when the scene loads, not when it is registered,
        // so enableLogs, sdkKey and both hooks can still be set between MakeEngine and Boot.
        engine->RegisterScene(0, "Boot", [this](engine::Engine& e) {
            auto& f = e.CreateObject("ZorbelSdkManager").AddComponent<ZorbelSdkManager>();
            f.enableLogs = enableLogs;
            f.sdkKey = sdkKey;
            if (configureFacade) configureFacade(f);
            facade = &f;
            if (extraBootObjects) extraBootObjects(e);
        });
        engine->RegisterScene(1, "Game", [](engine::Engine& e) { e.CreateObject("GameRoot"); });
    }

    // Loads the boot scene, as the app does at start.
    void Boot() {
        // An engine already built by a subclass is kept, together with its scenes. Loops that
        // reset the engine get a new hub here, built from the current hubOptions.
        if (!engine) MakeEngine();
        engine->LoadSceneNow(0);
    }

    void Run(float seconds, float step = 0.05f) {
        // The small margin absorbs float rounding: ten additions of 0.05 may end just below 0.5,
        // and Run(0.5f) must not tick an eleventh time.
        for (float t = 0; t < seconds - 1e-4f; t += step) engine->Tick(step);
    }

    // Ticks until the condition holds or the time runs out; whether it held.
    bool RunUntil(const std::function<bool()>& condition, float seconds, float step = 0.05f) {
        // The condition is tested before each tick, so one that already holds costs no time, and
        // once more after the last tick.
        for (float t = 0; t < seconds; t += step) {
            if (condition()) return true;
            engine->Tick(step);
        }
        return condition();
    }

    std::vector<nlohmann::json> AdEvents() const { return hub->gameAnalytics().events("ad"); }

    static std::vector<std::string> ServiceLines(const engine::LogCapture& log) {
        std::vector<std::string> lines;
        // rfind with position 0 matches only at the start of the text, so a line with the marker
        // further in is skipped.
        for (const auto& text : log.Texts())
            if (text.rfind(":* ", 0) == 0) lines.push_back(text);
        return lines;
    }
};
