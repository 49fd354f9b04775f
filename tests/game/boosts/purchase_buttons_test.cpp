/*
 * Presses the HUD's purchase buttons and checks which of three routes each press takes: paying
 * coins at once, paying coins after an interstitial, or getting the item free after a video. A
 * press goes through UIManager, which sends advert requests to the recording double here; a test
 * then ends the advert and looks at cars, money and saved progress. InterstitialLoader's counter
 * decides whether an affordable press meets an interstitial, so the tests either run time forward
 * or set its flag. The fixtures build the scene first and attach the double afterwards, because
 * the double hooks into the live UIManager. The last tests run the counter alone on a bare engine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/boosts/InterstitialLoader.h"
#include "game/presentation/AudioManager.h"
#include "game/state/UIManager.h"
#include "game/tutorial/OnBoarding.h"
#include "services/ZorbelSdkManager.h"
#include "tests/game/boosts/RewardedVideos.h"
#include "tests/game/progression/CarsFixture.h"
#include "tests/game/progression/UnlockFixture.h"

namespace {

using Placement = ZorbelSdkManager::RewardedPlacementName;
using Interstitial = ZorbelSdkManager::InterstitialPlacementName;
using Validation = Enums::ButtonValidationState;
using loopway::testing::CarsScene;
using loopway::testing::UnlockFixture;

// Stands in for the SDK facade: records every request. Interstitials answer at
// once, as the facade does; videos wait until the test finishes watching them.
struct Adverts : loopway::testing::RewardedVideos {
    // Filled before the hold check below, so a held request is counted as well.
    std::vector<Interstitial> interstitials;
    // Set it before the press. It splits request from answer, so a test can look at the state in
    // between.
    bool holdInterstitials = false;
    // Holds the latest held answer only. The test calls it to play the end of the interstitial.
    ZorbelSdkManager::CallBack pendingInterstitial;

    // Hides the base Attach and calls it first, so videos and interstitials are both recorded. The
    // lambda keeps a raw this, so the object must stay in place and outlive every press.
    void Attach(UIManager& ui) {
        RewardedVideos::Attach(ui);
        ui.interstitialRequest = [this](Interstitial p, ZorbelSdkManager::CallBack done) {
            interstitials.push_back(p);
            if (holdInterstitials) {
                pendingInterstitial = std::move(done);
                return;
            }
            done();
        };
    }
};

// Listens to the tutorial notices for as long as it lives.
struct NoticeListener {
    // Notices in the order they were raised, so comparing the whole vector also proves that
    // nothing extra came.
    std::vector<OnBoarding::choices> heard;
    // Runs inside the notice itself, which lets a test sample the game state in the middle of a
    // press.
    std::function<void(OnBoarding::choices)> also;
    NoticeListener() {
        // OnClick is static and outlives a test's scene, so the entry is keyed by this and the
        // destructor removes it under the same key. Left in place, it would call into a dead
        // listener during a later test.
        UIManager::OnClick.Add(this, [this](OnBoarding::choices c) {
            heard.push_back(c);
            if (also) also(c);
        });
    }
    ~NoticeListener() { UIManager::OnClick.Remove(this); }
    // A copy would carry a lambda-free identity: its address was never added to OnClick, while the
    // registered lambda would still write to the first object.
    NoticeListener(const NoticeListener&) = delete;
    NoticeListener& operator=(const NoticeListener&) = delete;
};

// Sets maxTime while the build scope is still open. The scope closes on return, and the engine
// keeps ownership of the component behind the returned reference.
InterstitialLoader& AddLoader(engine::Engine& e, float maxTime) {
    engine::Engine::BuildScope scope(e);
    auto& loader = e.CreateObject("InterstitialLoader").AddComponent<InterstitialLoader>();
    loader.maxTime = maxTime;
    return loader;
}

// ---------------------------------------------------------------- car and merge buttons

class CarButtonTest : public ::testing::Test, public CarsScene {
protected:
    // Longer than the three seconds the first test counts, so the interstitial stays disallowed
    // there without touching the flag.
    static constexpr float kPacing = 5.f;

    // The button checks run after the money and cars are in place, so their states match the
    // requested situation before the first press.
    void Start(float money, int carsOnMap = 0) {
        Build([&](loopway::testing::CarsGiven& g) {
            g.money = money;
            g.onboardingDone = true;
        });
        // Spreads the cars out: three of them get 0, 3 and 6.
        for (int i = 0; i < carsOnMap; ++i) PlaceCar(1, 3.f * static_cast<float>(i));
        loader = &AddLoader(engine_, kPacing);
        ui = UIManager::Instance;
        ui->CheckAllButtonValidations();
        ads.Attach(*ui);
    }
    // The extra half second takes the count clearly past the limit, whatever the rounding of the
    // frame steps.
    void MakePacingReady() {
        Advance(kPacing + 0.5f);
        ASSERT_TRUE(loader->canLoadInterstitial);
    }

    UIManager* ui = nullptr;
    InterstitialLoader* loader = nullptr;
    Adverts ads;
};

TEST_F(CarButtonTest, WhileThePacingCountsAnAffordableCarIsBoughtAtOnceAndTheCountRunsOn) {
    Start(1000);
    Advance(2);
    // About two of the five seconds have passed, so the press below must not meet an interstitial.
    const float counted = loader->currentTime;
    ASSERT_GT(counted, 1.5f);

    ui->AddCar();

    EXPECT_EQ(CarsOnMap(1), 1);
    // The first car costs 50 here: 1000 - 50 = 950.
    EXPECT_FLOAT_EQ(Money(), 950.f) << "the old price is charged";
    EXPECT_TRUE(ads.videos.empty());
    EXPECT_TRUE(ads.interstitials.empty());
    // Compared before another frame runs, so the count must be exactly the one read earlier.
    EXPECT_FLOAT_EQ(loader->currentTime, counted) << "buying with coins does not reset the pacing";
    Advance(1);
    EXPECT_GT(loader->currentTime, counted + 0.9f);
}

TEST_F(CarButtonTest, WhenThePacingAllowsTheCarIsBoughtInTheInterstitialCallback) {
    Start(1000);
    MakePacingReady();
    // Without the hold the double would answer inside AddCar, and the moment before the purchase
    // could not be seen.
    ads.holdInterstitials = true;

    ui->AddCar();

    ASSERT_EQ(ads.interstitials.size(), 1u);
    EXPECT_EQ(ads.interstitials[0], Interstitial::LevelComplete);
    EXPECT_EQ(CarsOnMap(1), 0) << "nothing is bought before the callback";

    ads.pendingInterstitial();

    EXPECT_EQ(CarsOnMap(1), 1);
    EXPECT_FLOAT_EQ(Money(), 950.f) << "bought with coins";
    // An exact zero is fair because no frame has run since the callback reset the counter.
    EXPECT_EQ(loader->currentTime, 0.f);
    EXPECT_FALSE(loader->canLoadInterstitial);
    EXPECT_TRUE(ads.videos.empty());
}

TEST_F(CarButtonTest, AnUnaffordableCarIsFreeAfterTheVideoAndRestartsThePacing) {
    // 20 coins are below the price of 50, which is what turns this press into a video request.
    Start(20);
    ASSERT_EQ(spawner->state, Validation::NoCurrency);
    // An interstitial is allowed as well, so the empty list below shows that the video route takes
    // precedence.
    MakePacingReady();

    ui->AddCar();

    ASSERT_EQ(ads.videos.size(), 1u);
    EXPECT_EQ(ads.videos[0], Placement::UnlockCar);
    EXPECT_TRUE(ads.interstitials.empty()) << "the video path never asks for an interstitial";
    EXPECT_EQ(CarsOnMap(1), 0) << "nothing is bought before the video ends";

    ads.FinishVideo();

    EXPECT_EQ(CarsOnMap(1), 1);
    EXPECT_FLOAT_EQ(Money(), 20.f) << "a car for a video costs nothing";
    EXPECT_EQ(loader->currentTime, 0.f);
    EXPECT_FALSE(loader->canLoadInterstitial);
}

TEST_F(CarButtonTest, TheTutorialHearsOfTheCarBeforeItIsBought) {
    Start(1000, 2);
    ASSERT_EQ(spawner->currentNoOfCars, 2);
    NoticeListener tutorial;
    // Empty until a notice comes, so a missing notice cannot be mistaken for a count of zero.
    std::optional<int> carsDuringNotice;
    tutorial.also = [&](OnBoarding::choices) { carsDuringNotice = spawner->currentNoOfCars; };

    ui->AddCar();

    ASSERT_EQ(tutorial.heard, std::vector{OnBoarding::choices::addcar});
    // Still the two cars from the start; the third appears only after the listener has returned.
    EXPECT_EQ(carsDuringNotice, 2);
    EXPECT_EQ(spawner->currentNoOfCars, 3);
}

TEST_F(CarButtonTest, AnUnaffordableMergeLogsAndAsksForItsVideoWithoutATutorialNotice) {
    Start(1000, 3);
    // Leaves 1000 - 990 = 10 coins. The state asserted next is read without another call to the
    // button checks.
    UIManager::Instance->SubtractMoney(990);
    ASSERT_EQ(merger->state, Validation::NoCurrency);
    NoticeListener tutorial;

    ui->MergeCar();

    EXPECT_EQ(log_.Count("NoCurrency"), 1);
    ASSERT_EQ(ads.videos.size(), 1u);
    EXPECT_EQ(ads.videos[0], Placement::MergeCar);
    EXPECT_TRUE(tutorial.heard.empty()) << "the merge press tells the tutorial nothing";
    EXPECT_FLOAT_EQ(Money(), 10.f);
}

TEST_F(CarButtonTest, ScreenTapsReachTheTutorialOnlyAsTapNotices) {
    Start(1000);
    ui->TapTapClicked();  // no listener: nothing to raise

    NoticeListener tutorial;
    // The same call as before the listener existed, yet only this one may show up in heard.
    ui->TapTapClicked();

    EXPECT_EQ(tutorial.heard, std::vector{OnBoarding::choices::taptap});
    EXPECT_TRUE(ads.videos.empty());
    EXPECT_EQ(CarsOnMap(1), 0);
}

// ---------------------------------------------------------------- station and road buttons

class UnlockButtonTest : public UnlockFixture {
protected:
    // The saved flag goes in before Build, so it is already there when the scene's objects start.
    // The 30 second limit is longer than any stretch these tests run, so an interstitial is
    // allowed only when a test sets the flag itself.
    void Start(float money) {
        store().SetInt("isOnBoardingPlayed", 1);
        Build(money);
        auto click = std::make_shared<engine::AudioClip>();
        click->name = "ButtonClick";
        click->sampleRate = 100;
        // Ten samples at 100 per second make a click of 0.1 seconds.
        click->samples.assign(10, 0.1f);
        AudioManager::Instance->ButtonClick = click;
        loader = &AddLoader(engine_, 30.f);
        ads.Attach(*ui);
        // The fixture's HUD starts before the managers have registered their checks.
        ui->CheckAllButtonValidations();
        Frames(1);
    }
    InterstitialLoader* loader = nullptr;
    Adverts ads;
};

// One row per button: what to press, which video it must request, which notices it raises, and how
// to tell from the store that the purchase was made.
struct UnlockCase {
    const char* name;
    void (UIManager::*press)();
    Placement placement;
    std::vector<OnBoarding::choices> notices;
    std::function<bool(engine::KeyValueStore&)> bought;  // read from the saved progress
};

class UnlockButtonCases : public UnlockButtonTest,
                          public ::testing::WithParamInterface<UnlockCase> {};

// Runs once per row. The same 50 coins must be left at the end, and the store must change only
// after the video.
TEST_P(UnlockButtonCases, AnUnaffordableUnlockIsFreeAfterItsVideo) {
    const UnlockCase& c = GetParam();
    Start(50);  // below the first road (100) and the third station (300)
    ASSERT_EQ(stations->state, Validation::NoCurrency);
    ASSERT_EQ(roads->state, Validation::NoCurrency);
    NoticeListener tutorial;
    // Lets the count climb to about two seconds, so that its fall to zero after the video is
    // visible.
    Run(2);
    ASSERT_GT(loader->currentTime, 1.5f);

    std::invoke(c.press, ui);
    // Six seconds of waiting show that time alone does not complete the purchase.
    Run(6);

    EXPECT_EQ(Sounds("ButtonClick"), 1);
    ASSERT_EQ(ads.videos, std::vector{c.placement});
    EXPECT_FALSE(c.bought(store())) << "nothing is bought before the video ends";
    EXPECT_EQ(tutorial.heard, c.notices);

    ads.FinishVideo();
    EXPECT_EQ(loader->currentTime, 0.f) << "the video restarts the pacing";
    // Gives the unlock time to play out before the saved progress is read.
    Run(10);

    EXPECT_TRUE(c.bought(store()));
    EXPECT_FLOAT_EQ(ui->money, 50.f);
    EXPECT_TRUE(ads.interstitials.empty());
}

bool ThirdStationSaved(engine::KeyValueStore& s) {
    // The default of 2 stands for a fresh save with two stations open, so a missing key reads as
    // not bought.
    return s.GetInt("NumOfStatesUnlocked", 2) == 3;
}
bool FirstRoadSaved(engine::KeyValueStore& s) {
    // No road is open in a fresh save, so the first purchase stores 1.
    return s.GetInt("NumOfRoadsUnlocked", 0) == 1;
}

// The last argument turns the row's name into the test's suffix, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, UnlockButtonCases,
                         ::testing::Values(UnlockCase{"Station",
                                                      &UIManager::UnlockNewStation,
                                                      Placement::UnlockStation,
                                                      {},
                                                      ThirdStationSaved},
                                           UnlockCase{"Road",
                                                      &UIManager::AddNewRoad,
                                                      Placement::UnlockRoad,
                                                      {OnBoarding::choices::addroad},
                                                      FirstRoadSaved}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnlockButtonTest, AnAffordableStationBehindTheInterstitialIsBoughtWithCoins) {
    Start(1000);
    // Set by hand in place of waiting out the 30 second limit.
    loader->canLoadInterstitial = true;

    ui->UnlockNewStation();
    Run(10);

    EXPECT_EQ(ads.interstitials, std::vector{Interstitial::LevelComplete});
    EXPECT_EQ(store().GetInt("NumOfStatesUnlocked", 2), 3);
    // The third station costs 300: 1000 - 300 = 700.
    EXPECT_FLOAT_EQ(ui->money, 700.f);
    EXPECT_FALSE(loader->canLoadInterstitial);
    EXPECT_LT(loader->currentTime, 11.f) << "counted again from zero at the purchase";
}

TEST_F(UnlockButtonTest, WithNothingLeftToUnlockThePressAsksForNoAdvertAndCharges0) {
    // Stored before Start, because the scene built there takes its progress from the store.
    store().SetInt("NumOfStatesUnlocked", 4);
    Start(1000);
    ASSERT_EQ(stations->state, Validation::NoImplementationPossible);

    ui->UnlockNewStation();
    Run(5);

    EXPECT_TRUE(ads.videos.empty());
    EXPECT_TRUE(ads.interstitials.empty());
    EXPECT_EQ(LogCount("All States are Unlocked"), 1) << "the money path, guarded by the manager";
    EXPECT_FLOAT_EQ(ui->money, 1000.f);
    // The default is 0 here, so a lost key would fail instead of passing as 4.
    EXPECT_EQ(store().GetInt("NumOfStatesUnlocked", 0), 4);
}

// ---------------------------------------------------------------- the pacing timer

class PacingTest : public ::testing::Test {
protected:
    engine::Engine engine_;
};

TEST_F(PacingTest, TheCountIsInRealSecondsAndStopsOnceAnInterstitialIsAllowed) {
    InterstitialLoader& loader = AddLoader(engine_, 1.f);
    // At half speed, 30 ticks of 1/60 are 0.5 real seconds but only 0.25 game seconds, which tells
    // the two clocks apart.
    engine_.time().SetTimeScale(0.5f);

    for (int i = 0; i < 30; ++i) engine_.Tick(1.f / 60.f);
    EXPECT_NEAR(loader.currentTime, 0.5f, 1e-3f) << "slow motion does not slow the count";
    EXPECT_FALSE(loader.canLoadInterstitial);

    // Brings the total to 70 ticks, about 1.17 seconds, well past the limit of one.
    for (int i = 0; i < 40; ++i) engine_.Tick(1.f / 60.f);
    EXPECT_TRUE(loader.canLoadInterstitial);
    const float stopped = loader.currentTime;
    EXPECT_GE(stopped, 1.f);
    // The first frame past the limit lies at most 1/60 above it; the bound leaves one more frame
    // for rounding.
    EXPECT_LT(stopped, 1.f + 1.f / 30.f) << "the count stops at the first frame past maxTime";

    engine_.time().SetTimeScale(0.f);
    for (int i = 0; i < 10; ++i) engine_.Tick(1.f / 60.f);
    EXPECT_EQ(loader.currentTime, stopped);

    loader.ResetCounter();
    EXPECT_EQ(loader.currentTime, 0.f);
    EXPECT_FALSE(loader.canLoadInterstitial);
    // The time scale is still 0, so this quarter second can only come from the unscaled clock.
    engine_.Tick(0.25f);
    EXPECT_NEAR(loader.currentTime, 0.25f, 1e-4f) << "a paused game still counts";
}

TEST_F(PacingTest, TheLastLoaderCreatedIsTheInstanceAndItsOwnRequestNeverFires) {
    InterstitialLoader& first = AddLoader(engine_, 1.f);
    InterstitialLoader& second = AddLoader(engine_, 1.f);
    // Each new loader overwrites the static pointer, and the earlier one stays active beside it.
    EXPECT_EQ(InterstitialLoader::instance, &second);
    EXPECT_TRUE(first.gameObject().activeSelf()) << "no duplicate check";

    second.canLoadInterstitial = true;
    second.LoadInterstitial();  // no facade, and the facade never has one available
    // A request that shows nothing must not use up the permission.
    EXPECT_TRUE(second.canLoadInterstitial);
}

}  // namespace
