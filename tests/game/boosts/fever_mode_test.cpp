/*
 * Covers the two boosts that taps can start, the short tap boost and fever mode, together with
 * fever bought by a video, its countdown, the popup after the first fever and the effect under the
 * finger. A test describes its scene in the argument of Build, then taps, lets time pass and plays
 * fever to its end with RunOutFever. Both boosts work on the same speed and trail settings in
 * Configurations, and the HUD controller's flags keep fever and the cash multiplier apart. Many
 * tests therefore start one boost in the middle of another and check what each leaves behind.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/boosts/TapTapEffect.h"
#include "game/tutorial/OnBoarding.h"
#include "platform/core/Transform.h"
#include "tests/game/boosts/FeverFixture.h"

namespace {

using loopway::testing::FeverFixture;
using loopway::testing::kFrame;
using Method = Enums::BuyingMethod;
using Placement = ZorbelSdkManager::RewardedPlacementName;

class FeverModeTest : public FeverFixture {
protected:
    // Says nothing about trails on purpose: they stay on after fever, so callers that expect them
    // off check that themselves.
    void ExpectNormalTraffic() {
        EXPECT_FALSE(config->feverMode);
        EXPECT_FLOAT_EQ(config->moveSpeed, config->normalSpeed);
    }
    // Compares three places that must agree: the configuration, the HUD controller's flag, and the
    // HUD, where the countdown takes the place of the tap bar.
    void ExpectFever() {
        EXPECT_TRUE(config->feverMode);
        EXPECT_TRUE(ui->isSpeedBoostActive);
        EXPECT_FLOAT_EQ(config->moveSpeed, config->fastSpeed);
        EXPECT_TRUE(config->canPlayTrail);
        EXPECT_TRUE(feverTimer->activeSelf());
        EXPECT_FALSE(tapProgressBar->activeSelf());
    }
};

// ---------------------------------------------------------------- start-up

TEST_F(FeverModeTest, TheSceneStartsAtNormalSpeedWithAnEmptyBarAndTheCountdownHidden) {
    Build({.normalSpeed = 3, .totalNoOfTaps = 50});

    EXPECT_FLOAT_EQ(config->moveSpeed, 3.f);
    EXPECT_FALSE(config->canPlayTrail);
    EXPECT_FALSE(feverTimer->activeSelf());
    EXPECT_FLOAT_EQ(tapFill->fillAmount(), 0.f);
    // The two bars run in opposite directions: taps fill theirs from 0, while the fever bar starts
    // full and drains with elapsTime, the time left.
    EXPECT_FLOAT_EQ(feverBar->fillAmount(), 1.f);
    EXPECT_FLOAT_EQ(config->elapsTime, 10.f);
    EXPECT_EQ(tapsText->text, "0/50");
    EXPECT_EQ(ui->feverModeButton, button) << "the HUD controller flies the button in";
}

struct ButtonCase {
    const char* name;
    bool onboardingDone;
    bool feverBoughtBefore;
    // True just for the case with both flags set; either one alone leaves the button hidden.
    bool shown;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class FeverButtonTest : public FeverFixture, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(FeverButtonTest, TheFeverButtonIsShownOnlyAfterTheTutorialAndAFirstFever) {
    const ButtonCase& c = GetParam();
    Build({.onboardingDone = c.onboardingDone, .feverBoughtBefore = c.feverBoughtBefore});
    // Leaves time for the fly-in, so that the final scale of 1 can be checked.
    Advance(0.5f);

    EXPECT_EQ(button->gameObject().activeSelf(), c.shown);
    if (c.shown) {
        EXPECT_FLOAT_EQ(button->transform().localScale().x, 1.f) << "the button flew in";
        EXPECT_TRUE(log_.Contains("button animated"));
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, FeverButtonTest,
                         ::testing::Values(ButtonCase{"Neither", false, false, false},
                                           ButtonCase{"TutorialOnly", true, false, false},
                                           ButtonCase{"FeverOnly", false, true, false},
                                           ButtonCase{"Both", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeverModeTest, ASecondConfigurationsLeavesTheFirstInChargeAndWiresNothing) {
    Build();
    {
        engine::Engine::BuildScope scope(engine_);
        auto& second = engine_.CreateObject("SecondConfigurations").AddComponent<Configurations>();
        second.feverModeButton = button;
        // A speed the first component does not have, so a takeover by the second would show in
        // moveSpeed.
        second.normalSpeed = 99;
    }
    Frames(2);

    EXPECT_EQ(Configurations::Instance, config);
    EXPECT_EQ(engine_.Find("SecondConfigurations"), nullptr);
    // The second component was given the same button. Two listeners here would mean that one press
    // is handled twice.
    EXPECT_EQ(button->onClick.ListenerCount(), 1u);
    EXPECT_FLOAT_EQ(Configurations::Instance->moveSpeed, config->normalSpeed);
}

TEST_F(FeverModeTest, MissingHudPiecesAreNamedInTheLogAndTapsStillWork) {
    {
        engine::Engine::BuildScope scope(engine_);
        // Nothing but the configuration exists in this scene: no HUD controller and no bars or
        // labels.
        config = &engine_.CreateObject("Configurations").AddComponent<Configurations>();
        config->normalSpeed = 4;
        config->fastSpeed = 10;
        config->maximumTime = 2;
        config->feverTime = 4;
        config->totalNoOfTaps = 3;
    }
    Frames(1);
    // The missing pieces are gathered into a single message, and the order of their names is part
    // of what is checked.
    EXPECT_TRUE(
        log_.Contains("Configurations: the fever HUD lacks tapFillBar, FeverTimer, "
                      "tapProgressBar, feverBar, feverTimerText, currentTapsText"));

    Tap(3);
    EXPECT_TRUE(config->feverMode) << "without a HUD controller nothing blocks fever mode";
    RunOutFever();
}

// ---------------------------------------------------------------- tap boost

TEST_F(FeverModeTest, ThreeTapsStartTheTapBoostAndItEndsMaximumTimeAfterTheLastTap) {
    // The first two taps are followed by five seconds each, longer than the 2 s the boost lasts.
    // The count must survive such pauses, as the time limit applies to a running boost and not to
    // the taps before it.
    Build({.maximumTime = 2});

    Tap();
    Advance(5);
    Tap();
    Advance(5);
    ExpectNormalTraffic();
    EXPECT_FALSE(config->canPlayTrail);

    Tap();  // the third, however long after the first
    EXPECT_FLOAT_EQ(config->moveSpeed, config->fastSpeed);
    EXPECT_TRUE(config->canPlayTrail);

    // The fourth tap comes 1.5 s into the boost. The next check is 3.3 s after the third tap but
    // 1.8 s after this one, so the boost still runs; 0.3 s later, at 2.1 s, it is over.
    Advance(1.5f);
    Tap();  // prolongs
    Advance(1.8f);
    EXPECT_FLOAT_EQ(config->moveSpeed, config->fastSpeed) << "2 s counted from the last tap";

    Advance(0.3f);
    ExpectNormalTraffic();
    EXPECT_FALSE(config->canPlayTrail);
    EXPECT_EQ(config->clickCount, 0);

    // The count went back to 0 with the boost, so two taps are again one short.
    Tap(2);
    EXPECT_FLOAT_EQ(config->moveSpeed, config->normalSpeed) << "three new taps are needed";
    Tap();
    EXPECT_FLOAT_EQ(config->moveSpeed, config->fastSpeed);
}

// ---------------------------------------------------------------- fever by taps

TEST_F(FeverModeTest, TheTapThatFillsTheBarStartsFeverAndNotTheTapBoost) {
    // With a bar of three, the third tap meets both conditions at once, the tap boost's and
    // fever's. Fever has to win, and the boost's clock must not start.
    Build({.totalNoOfTaps = 3});

    Tap(2);
    EXPECT_FLOAT_EQ(tapFill->fillAmount(), 2.f / 3.f);
    Tap();

    ExpectFever();
    // Fever earned by taps is recorded as bought by currency. This sets it apart from fever for a
    // video.
    EXPECT_EQ(config->feverModeBuyingMethod, Method::BoughtByCurrency);
    EXPECT_FALSE(config->canCountTime) << "the third tap went to fever mode only";

    RunOutFever();
    EXPECT_FLOAT_EQ(config->moveSpeed, config->normalSpeed);
    EXPECT_TRUE(config->canPlayTrail) << "trails are left on after fever mode";
    EXPECT_FALSE(config->canCountTime);
}

// A game whose window goes into the background holds its boosts where they
// are: fever neither ends nor counts down until the focus is back.
TEST_F(FeverModeTest, WithoutTheFocusFeverHoldsItsCountdownAndSavesNothing) {
    Build({.feverTime = 8, .totalNoOfTaps = 3});
    Tap(3);
    ExpectFever();
    Advance(2);
    // Time left, shown text and number of stored entries are noted before the focus goes, to be
    // compared after 30 s, far longer than the whole fever of 8 s.
    const float left = config->elapsTime;
    const std::string shown = countdown->text;
    const auto stored = store().AllEntries().size();

    engine_.SetFocused(false);
    Advance(30);
    ExpectFever();
    EXPECT_FLOAT_EQ(config->elapsTime, left);
    EXPECT_EQ(countdown->text, shown);
    EXPECT_EQ(store().AllEntries().size(), stored);

    engine_.SetFocused(true);
    // Four focused seconds have now passed in all, so fever still runs and its time left has gone
    // down again.
    Advance(2);
    ExpectFever();
    EXPECT_LT(config->elapsTime, left);
    RunOutFever();
}

TEST_F(FeverModeTest, TheTapThatFillsTheBarDoesNotProlongARunningTapBoost) {
    // The third tap starts the boost, the fourth restarts its 2 s, and the fifth fills the bar.
    Build({.maximumTime = 2, .feverTime = 5, .totalNoOfTaps = 5});
    Tap(4);
    Advance(1);
    // A little over 1 s has been counted since the fourth tap. Had the fifth restarted the clock,
    // this value would drop to 0.
    const float counted = config->currentTime;
    ASSERT_TRUE(config->canCountTime);
    ASSERT_GT(counted, 1.f);

    Tap();
    ExpectFever();
    EXPECT_FLOAT_EQ(config->currentTime, counted) << "not restarted, and frozen during fever";
    Advance(2);
    EXPECT_FLOAT_EQ(config->currentTime, counted);

    RunOutFever();
    // The boost's clock picks up where it stood: trails on at normal speed until it runs out.
    Advance(2.f - counted - 0.1f);
    EXPECT_TRUE(config->canPlayTrail);
    EXPECT_FLOAT_EQ(config->moveSpeed, config->normalSpeed);
    // The previous wait ended 0.1 s before the boost's 2 s were full; this one ends 0.1 s after.
    Advance(0.2f);
    EXPECT_FALSE(config->canPlayTrail);
    EXPECT_FALSE(config->canCountTime);
    EXPECT_EQ(config->clickCount, 0);
}

TEST_F(FeverModeTest, WhileTheCashMultiplierRunsTapsNeitherFillTheBarNorStartFever) {
    Build({.totalNoOfTaps = 5});
    // One tap short of a full bar, so the very next tap would start fever if the multiplier did
    // not hold it back.
    Tap(4);
    ui->StartX3MultiplierByClaim();
    ASSERT_TRUE(ui->isCashMultiplierActive);

    Tap(3);
    EXPECT_EQ(config->currentNoOfTaps, 4);
    EXPECT_EQ(tapsText->text, "4/5");
    EXPECT_FLOAT_EQ(tapFill->fillAmount(), 0.8f);
    EXPECT_FALSE(config->feverMode);
    EXPECT_FLOAT_EQ(config->moveSpeed, config->fastSpeed) << "the taps still drive the tap boost";

    // Set by hand, as taps cannot fill the bar now. The tap that follows must neither start fever
    // nor push the count to 6.
    config->currentNoOfTaps = 5;  // a full bar
    Tap();
    EXPECT_FALSE(config->feverMode);
    EXPECT_EQ(config->currentNoOfTaps, 5);

    // Longer than the multiplier's 30 s. The bar has stayed full, so a single tap is enough
    // afterwards.
    Advance(31);
    ASSERT_FALSE(ui->isCashMultiplierActive);
    Tap();
    EXPECT_TRUE(config->feverMode) << "once the multiplier is over the full bar counts again";
}

class TutorialNoticeTest : public FeverFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(TutorialNoticeTest, TapsRaiseTheTutorialNoticeOnlyWhileTheTutorialRuns) {
    const bool onboardingDone = GetParam();
    Build({.onboardingDone = onboardingDone});
    std::vector<OnBoarding::choices> heard;
    // OnClick is shared by the whole program and the listener writes to a local vector. It has to
    // be removed before the test returns, or a later tap would write to a vector that is gone.
    UIManager::OnClick.Add(this, [&heard](OnBoarding::choices c) { heard.push_back(c); });

    Tap(2);

    UIManager::OnClick.Remove(this);
    const std::vector<OnBoarding::choices> expected =
        onboardingDone ? std::vector<OnBoarding::choices>{}
                       : std::vector<OnBoarding::choices>(2, OnBoarding::choices::taptap);
    EXPECT_EQ(heard, expected);
    // The notice and the bar are separate results of a tap: the end of the tutorial silences the
    // first and leaves the second alone.
    EXPECT_EQ(config->currentNoOfTaps, 2) << "the bar fills either way";
}

INSTANTIATE_TEST_SUITE_P(Tutorial, TutorialNoticeTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "Done" : "Running");
                         });

// ---------------------------------------------------------------- fever for a video

TEST_F(FeverModeTest, TheFeverButtonOffersAVideoAndItsSuccessStartsFeverAndResetsThePacing) {
    Build({.feverBoughtBefore = true});
    // Gives the interstitial clock time to move away from 0, so the 0 checked at the end is a
    // reset.
    Advance(2);
    ASSERT_TRUE(button->Press());
    ASSERT_EQ(videos, std::vector<Placement>{Placement::SpeedBoost});
    EXPECT_FALSE(config->feverMode) << "nothing before the video has been watched";

    // Switched on by hand so that the start of fever has something to clear.
    loader->canLoadInterstitial = true;
    FinishVideo();

    ExpectFever();
    EXPECT_EQ(config->feverModeBuyingMethod, Method::BoughtByWatchingAds);
    EXPECT_FLOAT_EQ(loader->currentTime, 0.f);
    EXPECT_FALSE(loader->canLoadInterstitial);
}

struct TapsBackCase {
    const char* name;
    bool byVideo;
    // When fever is earned by taps this equals the size of the bar, so the last of these taps
    // starts it.
    int tapsBefore;
    int tapsAfter;
    const char* text;
    // tapsAfter over the bar's 50, so 30 taps give 0.6.
    float fill;
};

void PrintTo(const TapsBackCase& c, std::ostream* os) {
    *os << c.name;
}

class FeverTapsBackTest : public FeverFixture,
                          public ::testing::WithParamInterface<TapsBackCase> {};

TEST_P(FeverTapsBackTest, WhenFeverEndsTheTapsBeforeAVideoComeBackAndEarnedTapsAreSpent) {
    const TapsBackCase& c = GetParam();
    Build({.totalNoOfTaps = 50, .feverBoughtBefore = true});

    Tap(c.tapsBefore);
    // In the other case the fifty taps above have already filled the bar and fever is running.
    if (c.byVideo) {
        ASSERT_FALSE(config->feverMode);
        config->ActivateFeverModeOnClaim();
    }
    ASSERT_TRUE(config->feverMode);
    const int clicks = config->clickCount;
    // Both counters must ignore these: the bar's count, which is restored or spent at the end, and
    // clickCount, which would otherwise set off a tap boost.
    Tap(5);
    EXPECT_EQ(config->currentNoOfTaps, c.tapsBefore) << "taps are ignored while fever runs";
    EXPECT_EQ(config->clickCount, clicks);

    RunOutFever();
    EXPECT_EQ(config->currentNoOfTaps, c.tapsAfter);
    EXPECT_EQ(tapsText->text, c.text);
    EXPECT_FLOAT_EQ(tapFill->fillAmount(), c.fill);
    EXPECT_FALSE(ui->isSpeedBoostActive);
    EXPECT_FALSE(feverTimer->activeSelf());
    EXPECT_TRUE(tapProgressBar->activeSelf());
    // The time left is full again, ready for the next fever.
    EXPECT_FLOAT_EQ(config->elapsTime, config->feverTime);
}

// A video pays for fever, so the 30 collected taps remain. Fever by taps uses up its 50.
INSTANTIATE_TEST_SUITE_P(HowObtained, FeverTapsBackTest,
                         ::testing::Values(TapsBackCase{"ByVideo", true, 30, 30, "30/50", 0.6f},
                                           TapsBackCase{"ByTaps", false, 50, 0, "0/50", 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

class SecondFeverRequestTest : public FeverFixture, public ::testing::WithParamInterface<bool> {};

// The fever button offers no video while a boost runs; a fever claimed on its
// popup meanwhile has been watched for, so it starts once the running one ends.
TEST_P(SecondFeverRequestTest, DuringFeverOrTheMultiplierTheButtonIsIgnoredAndAClaimWaits) {
    const bool duringFever = GetParam();
    Build({.feverTime = 10, .feverBoughtBefore = true});
    // Starts the first boost, either fever or the multiplier. The second request then comes two
    // seconds into it.
    if (duringFever)
        config->ActivateFeverModeOnClaim();
    else
        ui->StartX3MultiplierByClaim();
    Advance(2);
    const float pacing = loader->currentTime;
    const std::string shown = countdown->text;
    const float left = config->elapsTime;

    // The press itself succeeds because the button is enabled; it is the handler behind it that
    // asks for no video.
    ASSERT_TRUE(button->Press());
    EXPECT_TRUE(videos.empty()) << "no video is offered";
    config->ActivateFeverModeOnClaim();  // the popup's grant after its video

    // A claim that has to wait must leave no trace except in the queue: the pacing, the countdown
    // and the time left stay as they were.
    EXPECT_FLOAT_EQ(loader->currentTime, pacing) << "the pacing is not reset";
    EXPECT_EQ(countdown->text, shown);
    EXPECT_FLOAT_EQ(config->elapsTime, left);
    EXPECT_EQ(config->feverMode, duringFever);
    EXPECT_EQ(ui->isSpeedBoostActive, duringFever);
    EXPECT_FALSE(ui->isSpeedBoostActive && ui->isCashMultiplierActive);
    EXPECT_EQ(ui->queuedBoosts(), 1);

    // Plays the first boost to its end. For the multiplier, 2 s plus 28.5 s makes 30.5 s, just
    // past its 30.
    if (duringFever)
        RunOutFever();
    else
        Advance(28.5f);  // the multiplier's 30 s
    // A few frames for the queued claim to be picked up and started.
    Advance(0.1f);
    EXPECT_TRUE(config->feverMode) << "the claimed fever follows";
    EXPECT_EQ(config->feverModeBuyingMethod, Enums::BuyingMethod::BoughtByWatchingAds);
    EXPECT_FALSE(ui->isCashMultiplierActive);
    EXPECT_EQ(ui->queuedBoosts(), 0);
    RunOutFever();
    // The queue has been emptied, so nothing may start in the second after the claimed fever.
    Advance(1);
    EXPECT_FALSE(config->feverMode) << "and only once";
}

INSTANTIATE_TEST_SUITE_P(Boosts, SecondFeverRequestTest, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "DuringFever" : "DuringMultiplier");
                         });

// ---------------------------------------------------------------- countdown

TEST_F(FeverModeTest, TheCountdownShowsTheWholeFeverTimeAtStartThenSecondsOfTheMinute) {
    Build({.feverTime = 75});
    config->ActivateFeverModeOnClaim();
    EXPECT_EQ(countdown->text, "75");
    EXPECT_FLOAT_EQ(feverBar->fillAmount(), 1.f);

    // One frame leaves a little under 75 s, which is 74 whole seconds, and 74 modulo 60 is 14. The
    // bar is computed from that same 14 and not from 74, so it drops at once as well.
    Frames(1);
    EXPECT_EQ(countdown->text, "14");
    EXPECT_FLOAT_EQ(feverBar->fillAmount(), 14.f / 75.f);
}

TEST_F(FeverModeTest, FeverModeLastsOneSecondLessThanItsTimeAndDrainsTheBar) {
    Build({.feverTime = 10});
    config->ActivateFeverModeOnClaim();

    // 9.5 s are left and whole seconds are shown, so the text is 9 and the bar 9 of 10.
    Advance(0.5f);
    EXPECT_EQ(countdown->text, "9");
    EXPECT_FLOAT_EQ(feverBar->fillAmount(), 0.9f);
    Advance(8.4f);  // 8.9 s in
    EXPECT_TRUE(config->feverMode);
    EXPECT_EQ(countdown->text, "1");
    // 9.1 s in, 0.9 s are left, which is 0 whole seconds. That already ends fever, one second
    // before its nominal time.
    Advance(0.2f);
    ExpectNormalTraffic();
    EXPECT_FALSE(feverTimer->activeSelf());
}

struct TickCase {
    const char* name;
    float feverTime;
    // The number of clock sounds expected over the whole fever.
    int ticks;
};

void PrintTo(const TickCase& c, std::ostream* os) {
    *os << c.name;
}

class FeverTickTest : public FeverFixture, public ::testing::WithParamInterface<TickCase> {};

TEST_P(FeverTickTest, TheClockTicksOncePerSecondAndStopsBeforeFeverEnds) {
    const TickCase& c = GetParam();
    Build({.feverTime = c.feverTime, .feverBoughtBefore = true});
    config->ActivateFeverModeOnClaim();

    Advance(0.95f);
    EXPECT_EQ(ClockTicks(), 0) << "the first tick comes after a second";
    RunOutFever();
    EXPECT_EQ(ClockTicks(), c.ticks);
    // Three more seconds show that the clock has stopped together with fever and does not tick on.
    Advance(3);
    EXPECT_EQ(ClockTicks(), c.ticks);
}

// Fever lasts its time less one second, and there is no tick at the moment it ends. Ten seconds
// give a fever of 9 s with ticks at 1 to 8. A time of 2.5 gives 1.5 s and one tick; a time of 2
// gives 1 s and none.
INSTANTIATE_TEST_SUITE_P(FeverTimes, FeverTickTest,
                         ::testing::Values(TickCase{"Ten", 10, 8}, TickCase{"TwoAndAHalf", 2.5f, 1},
                                           TickCase{"Two", 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- first fever popup

class FirstFeverPopupTest : public FeverFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(FirstFeverPopupTest,
       TheFirstFeverEverOpensTheFeverPopupTenSecondsAfterItEndsLaterOnesDoNot) {
    const bool byVideo = GetParam();
    Build({.feverTime = 4, .totalNoOfTaps = 5});
    // Used for both fevers of the test. The ASSERT inside leaves only this lambda when it fails,
    // so the test body would carry on and report further failures.
    auto startFever = [&] {
        if (byVideo)
            config->ActivateFeverModeOnClaim();
        else
            Tap(5);
        ASSERT_TRUE(config->feverMode);
    };

    startFever();
    RunOutFever();
    // The stored key marks that a fever has been had. It is what keeps the popup from coming back
    // after the second one.
    EXPECT_EQ(store().GetString("canBuyFeverMode", ""), "true");
    // 9.8 s and then 10.2 s after the end of fever, on either side of the ten-second wait.
    Advance(9.8f);
    EXPECT_FALSE(FeverPopupShown());
    Advance(0.4f);
    EXPECT_TRUE(FeverPopupShown());
    EXPECT_FALSE(button->gameObject().activeSelf()) << "the fever button waits for the next start";

    // Closes the popup and its backdrop by hand, so that a second opening could be told from the
    // first.
    ui->feverModePopUp->gameObject().SetActive(false);
    ui->HidePopupParent();
    startFever();
    RunOutFever();
    // Longer than the wait that opened the first popup, so a scheduled second one would be up by
    // now.
    Advance(11);
    EXPECT_FALSE(ui->feverModePopUp->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(ui->popupBg->color.w, 0.f);
}

INSTANTIATE_TEST_SUITE_P(HowObtained, FirstFeverPopupTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "ByVideo" : "ByTaps");
                         });

// ---------------------------------------------------------------- tap effect

class TapTapEffectTest : public FeverFixture {
protected:
    // Builds the effect alone, without the fever scene, and shrinks it to nothing, the size it has
    // between taps.
    void SetUp() override {
        engine::Engine::BuildScope scope(engine_);
        effect = &engine_.CreateObject("TapTapEffect").AddComponent<TapTapEffect>();
        effect->transform().SetLocalScale(glm::vec3(0.f));
    }
    // Holds the button down for exactly one tick. The release follows after that tick, so on
    // return the effect has reacted to the press and grown for one frame.
    void PressAt(glm::vec2 at) {
        engine_.input().SetPointerPosition(at);
        engine_.input().PressButton(0);
        engine_.Tick(kFrame);
        engine_.input().ReleaseButton(0);
    }
    float Scale() const { return effect->transform().localScale().x; }
    TapTapEffect* effect = nullptr;
};

TEST_F(TapTapEffectTest, ATapPopsTheEffectUpUnderTheFingerAndBackToNothing) {
    Frames(1);
    EXPECT_FLOAT_EQ(Scale(), 0.f) << "nothing without a tap";

    PressAt({100.f, 200.f});
    EXPECT_FLOAT_EQ(effect->transform().position().x, 100.f);
    EXPECT_FLOAT_EQ(effect->transform().position().y, 200.f);
    EXPECT_GT(Scale(), 0.f);
    EXPECT_LT(Scale(), 1.5f);

    // About 0.157 s after the press, counting the tick in PressAt, the effect is near its largest
    // size. It has shrunk to 0 when a further 0.2 s have passed.
    Advance(0.14f);
    EXPECT_GT(Scale(), 1.2f);
    EXPECT_FLOAT_EQ(effect->transform().localScale().y, Scale());
    Advance(0.2f);
    EXPECT_FLOAT_EQ(Scale(), 0.f);
}

TEST_F(TapTapEffectTest, ATapDuringThePopRestartsItFromNothingAtTheNewPlace) {
    struct Case {
        const char* when;
        float after;  // seconds after the first tap
    };
    // The second tap comes once while the effect still grows and once after its peak, when the
    // shrinking of the first pop is under way.
    for (const Case c : {Case{"growing", 0.08f}, Case{"shrinking", 0.22f}}) {
        SCOPED_TRACE(c.when);
        PressAt({100.f, 200.f});
        Advance(c.after);
        ASSERT_GT(Scale(), 0.f);
        ASSERT_LT(Scale(), 1.5f);

        PressAt({300.f, 900.f});
        // One frame after the second tap. A larger scale would mean that the effect went on from
        // the size it had.
        EXPECT_LT(Scale(), 0.5f) << "starts again from nothing";
        EXPECT_FLOAT_EQ(effect->transform().position().x, 300.f);
        EXPECT_FLOAT_EQ(effect->transform().position().y, 900.f);
        // Near the peak of the second pop. If the first one were still running it would be
        // shrinking the effect at this time.
        Advance(0.13f);
        EXPECT_GT(Scale(), 1.2f) << "the first pop no longer pulls it down";
        // Lets the pop finish, because the next case uses the same effect and has to begin at
        // scale 0.
        Advance(1);
        EXPECT_FLOAT_EQ(Scale(), 0.f);
    }
}

}  // namespace
