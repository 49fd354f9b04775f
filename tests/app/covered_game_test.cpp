/*
 * Plays a whole game session and checks that it stands still, and takes no presses, while an
 * advert, a dialog or the offline panel covers it. The fixture starts a session whose adverts wait
 * for an answer; StartPlaying brings it to cars earning money and ShowVideo puts an advert up.
 * Tests then take a Snapshot before and after some time and presses, and ExpectStill compares the
 * two. Configurations::Instance and UIManager::Instance are needed throughout, so the game scene
 * must be open before a snapshot is taken.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameScene.h"
#include "app/GameSession.h"
#include "app/SdkOverlays.h"
#include "game/boosts/DroneButton.h"
#include "game/progression/RoadsManager.h"
#include "game/state/UIManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/Configurations.h"
#include "game/traffic/PoolManager.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "platform/network/Network.h"
#include "platform/sdk/SdkHub.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "services/ServiceSdks.h"
#include "services/ZorbelSdkManager.h"
#include "tests/support/PlayedGame.h"

namespace {

using Placement = ZorbelSdkManager::RewardedPlacementName;

// A game a few seconds in, past the tutorial, with three cars earning on the first road.
// Adverts stay on screen until they are answered.
class CoveredGame : public ::testing::Test, public engine::testing_support::PlayedGame {
public:
    // Counts the success callbacks of ShowVideo. Each test gets a fresh fixture, so it starts at
    // 0.
    int rewards = 0;

    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        GameOptions options;
        options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
        options.seed = 7;
        // With answer=wait an advert leaves only when a test closes it or watches it through; the
        // 5 s countdown leaves room to close it early.
        options.ads = "answer=wait,countdown=5";
        std::string error;
        session = GameSession::Start(options, &error);
        ASSERT_TRUE(session) << error;
        engine::KeyValueStore& store = e().store();
        // Stored before StartPlaying opens the game scene, so the scene starts with these values
        // in place.
        store.SetInt("isOnBoardingPlayed", 1);
        store.SetInt("EnteryGiftWait", 1);  // the drone is out from the start
    }

    void StartPlaying() {
        Seconds(0.5f);
        // The consent question has to go first, as it takes the presses that fall on it.
        TapAt(CentreOf("ConsentYes"));
        Seconds(1.5f);  // the splash fills and the game scene opens
        // The lines below use these instances, so the helper stops here if the scene did not open.
        ASSERT_TRUE(Configurations::Instance && UIManager::Instance);
        OpenRoadsForTesting(e(), 1);
        // Added 0.8 s apart, so the cars follow one another instead of starting together.
        for (int i = 0; i < 3; ++i) {
            PoolManager::Instance->AddCar("car1x", RoadsManager::Instance->GetRandomPath());
            Seconds(0.8f);
        }
        Seconds(6);  // cars earn; the first video has loaded
    }

    void ShowVideo() {
        ZorbelSdkManager::Agent()->ShowRewardedVideo(
            Placement::CashReward, [this] { ++rewards; }, nullptr);
        // The advert is looked for one frame after the request, which gives the session a turn to
        // put it up.
        Frames(1);
        ASSERT_TRUE(ServiceSdks::Hub().mediation().activeAdvert()) << "the advert is on screen";
    }

    // Gives null for a missing object as well as for one without a label, so callers check before
    // reading the text.
    engine::Label* AdvertText(const std::string& name) {
        engine::GameObject* o = e().Find(name);
        return o ? o->GetComponent<engine::Label>() : nullptr;
    }
};

// What the game does over a stretch of time; equal before and after means it stood still.
struct Snapshot {
    double gameTime;
    double money;
    int taps, clicks;
    // Filled from Configurations::elapsTime.
    float feverLeft;
    glm::vec3 drone;
    std::string multiplierSeconds;
    float carDistance;

    static Snapshot Of(engine::Engine& e) {
        const Configurations& c = *Configurations::Instance;
        const UIManager& ui = *UIManager::Instance;
        // With no drone in the scene both snapshots hold the zero vector and compare equal, so its
        // absence is no failure.
        auto* drone = e.FindObjectOfType<DroneButton>();
        // One sum over all cars found: a single car that drives on is enough to change it.
        float distance = 0;
        for (CarMechanics* car : e.FindObjectsOfType<CarMechanics>())
            distance += car->distanceTravelled;
        return {e.time().time(),
                ui.money,
                c.currentNoOfTaps,
                c.clickCount,
                c.elapsTime,
                drone ? drone->transform().position() : glm::vec3(0),
                ui.secondsText ? ui.secondsText->text : "",
                distance};
    }
};

// Compares exactly, floats included: a paused game must leave the values untouched, not merely
// close.
void ExpectStill(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(a.gameTime, b.gameTime) << "game time stands";
    EXPECT_EQ(a.money, b.money) << "no earnings";
    EXPECT_EQ(a.taps, b.taps) << "no fever taps";
    EXPECT_EQ(a.clicks, b.clicks) << "no tap-boost taps";
    EXPECT_EQ(a.feverLeft, b.feverLeft) << "the fever countdown stands";
    EXPECT_EQ(a.drone, b.drone) << "the drone hovers";
    EXPECT_EQ(a.multiplierSeconds, b.multiplierSeconds) << "the x3 clock stands";
    EXPECT_EQ(a.carDistance, b.carDistance) << "the cars stand";
}

TEST_F(CoveredGame, AFullScreenAdvertPausesTheGameAndTakesEveryPress) {
    StartPlaying();
    // Proves that the cars do earn; otherwise unchanged money under the advert would show nothing.
    ASSERT_GT(UIManager::Instance->money, 0.f);
    ShowVideo();
    // Taken once the advert is up, because the game still earns and moves until then.
    const Snapshot before = Snapshot::Of(e());
    TapAt({360, 640}, 10);  // anywhere on the advert
    TapAt({120, 1200}, 10);
    Seconds(3);
    ExpectStill(before, Snapshot::Of(e()));
    EXPECT_TRUE(ServiceSdks::Hub().mediation().activeAdvert()) << "its own countdown ran on";

    TapAt(CentreOf("AdClose"));  // early: the countdown has 2 s to go
    Frames(2);
    EXPECT_FALSE(ServiceSdks::Hub().mediation().activeAdvert());
    EXPECT_EQ(rewards, 1) << "closing early still pays";
    // Compared with the count from before the advert, so this covers the presses on it and the one
    // that closed it.
    EXPECT_EQ(Configurations::Instance->clickCount, before.clicks) << "the close press is no tap";
    // Read after the close, so the check below shows time moving from here on and not just since
    // the advert began.
    const double resumed = e().time().time();
    Seconds(1);
    EXPECT_GT(e().time().time(), resumed) << "the game runs again";
}

TEST_F(CoveredGame, BoostTimersStandWhileAnAdvertShows) {
    StartPlaying();
    struct Case {
        const char* boost;
        void (*start)();
    };
    // Each boost is started by a direct call, which keeps the case free of its button and its own
    // advert.
    const Case cases[] = {
        {"x3 cash", [] { UIManager::Instance->CashMultiplierCoroutine(); }},
        {"fever by video", [] { Configurations::Instance->ActivateFeverModeOnClaim(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boost);
        c.start();
        // Gets the boost's clock under way first, so the advert interrupts a countdown that is
        // really running.
        Seconds(2.5f);
        ShowVideo();
        const Snapshot before = Snapshot::Of(e());
        TapAt({360, 900}, 5);
        Seconds(2);
        ExpectStill(before, Snapshot::Of(e()));
        // Ends the advert by watching it through, the other way out than the close button.
        ServiceSdks::Hub().mediation().WatchToEnd();
        // Without this wait the next case would start with the previous boost still active.
        Seconds(40);  // the boost runs out
    }
}

TEST_F(CoveredGame, TheAdvertScreenSaysClosingEarlyKeepsTheReward) {
    StartPlaying();
    ShowVideo();
    // One more frame than ShowVideo runs, so the advert's labels can be up before they are looked
    // for.
    Frames(1);
    engine::Label* countdown = AdvertText("AdCountdown");
    engine::Label* note = AdvertText("AdNote");
    ASSERT_TRUE(countdown && note);
    EXPECT_EQ(countdown->text.find("Reward"), std::string::npos)
        << "the countdown promises nothing the close takes away: " << countdown->text;
    EXPECT_EQ(note->text, SdkOverlays::kAdvertNote);
    TapAt(CentreOf("AdClose"));
    Frames(2);
    EXPECT_EQ(rewards, 1) << "what the note says";
}

// The consent question, the review dialog and the no-internet panel take the presses on them.
TEST_F(CoveredGame, NoPressOnADialogOrTheOfflinePanelIsAGameTap) {
    struct Case {
        const char* what;
        void (*open)(CoveredGame&);
        const char* button;  // one of its buttons, pressed last
    };
    // The consent question is up from the start, so its case opens nothing and must come first:
    // left unanswered, it would cover the others.
    const Case cases[] = {
        {"consent question", [](CoveredGame&) {}, "ConsentNo"},
        {"review dialog",
         [](CoveredGame& t) {
             ZorbelSdkManager::Agent()->ShowRateUs();
             t.Seconds(1);
         },
         "ReviewNotNow"},
        {"no-internet panel",
         [](CoveredGame& t) {
             // Takes the network away and waits 4 s for the game to notice and raise its panel.
             t.e().network().SetOverride(engine::NetworkReachability::NotReachable);
             t.Seconds(4);
         },
         "Retry"},
    };
    Seconds(2);  // the game scene opens under the unanswered consent question
    ASSERT_TRUE(Configurations::Instance);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open(*this);
        ASSERT_TRUE(e().ui().FindButton(c.button)) << "it is up";
        // Read again in each case after the dialog is up, so presses from earlier cases don't
        // count.
        const int clicks = Configurations::Instance->clickCount;
        const int taps = Configurations::Instance->currentNoOfTaps;
        TapAt({360, 640}, 3);  // on it, between its buttons
        TapAt({250, 560}, 3);
        TapAt(CentreOf(c.button));
        EXPECT_EQ(Configurations::Instance->clickCount, clicks);
        EXPECT_EQ(Configurations::Instance->currentNoOfTaps, taps);
        // The first press on Retry was made offline and may leave the panel up; back online, a
        // second press has to close it. The other dialogs should be gone by now and need none.
        e().network().SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        if (e().ui().FindButton(c.button)) TapAt(CentreOf(c.button));  // the retry, now online
        Frames(2);
        EXPECT_FALSE(e().ui().FindButton(c.button)) << "closed";
    }
    // The counter-check: if taps had stopped counting altogether, the unchanged counts above would
    // pass for the wrong reason.
    TapAt({360, 900});
    EXPECT_GT(Configurations::Instance->clickCount, 0) << "with everything closed a tap counts";
}

}  // namespace
