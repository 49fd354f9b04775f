/*
 * Runs the x3 cash multiplier from its start to its expiry: the countdown and its fill, the
 * tripled wallet credits, the video that precedes a start by button, and the stored key that
 * brings the button in. Most tests build a small HUD by hand, route its video requests to a
 * recorder and move time on in ticks of 1/60 s. The stored keys are written before that HUD is
 * built, and one tick passes before a test takes over. The last test plays the real game scene
 * instead and reads the paid amounts from its log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/boosts/InterstitialLoader.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/tutorial/OnBoarding.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "services/ZorbelSdkManager.h"
#include "tests/game/boosts/RewardedVideos.h"
#include "tests/game/traffic/GameSceneFixture.h"

namespace {

using Placement = ZorbelSdkManager::RewardedPlacementName;
constexpr float kFrame = 1.f / 60.f;

// The HUD controller with just the pieces the multiplier uses.
struct MultiplierHud {
    // The raw pointers below refer to objects inside this engine and own nothing, so they are
    // usable only while the struct lives.
    engine::Engine e;
    engine::LogCapture log;
    UIManager* ui = nullptr;
    engine::Button* button = nullptr;
    engine::GameObject* clock = nullptr;
    engine::Label* seconds = nullptr;
    engine::Image* fill = nullptr;
    engine::GameObject* tapBar = nullptr;
    InterstitialLoader* pacing = nullptr;
    // Attach stores this member's address in the HUD controller's callback, so a MultiplierHud
    // must stay where it was constructed and not be copied or moved.
    loopway::testing::RewardedVideos ads;

    // `available` decides whether the key for the multiplier button is already stored when the HUD
    // starts. The tutorial counts as played in both cases.
    explicit MultiplierHud(bool available = true) {
        engine::Log::SetEchoToStderr(false);
        e.store().SetInt("isOnBoardingPlayed", 1);
        if (available) e.store().SetString("isCashMultiplierAvailable", "true");
        {
            // References between the components are filled in while the scope is open; the first
            // tick comes after it has closed.
            engine::Engine::BuildScope scope(e);
            e.CreateObject("SaveSystem").AddComponent<SaveSystem>().Money = 1000;
            e.CreateObject("MoneyConverter").AddComponent<MoneyConverter>();
            pacing = &e.CreateObject("InterstitialLoader").AddComponent<InterstitialLoader>();
            pacing->maxTime = 5;
            engine::GameObject& hud = e.CreateObject("UIManager");
            ui = &hud.AddComponent<UIManager>();
            engine::GameObject& b = e.CreateObject("CashMultiplierButton");
            b.AddComponent<engine::Image>();
            button = &b.AddComponent<engine::Button>();
            // Starting from scale 0 makes the fly-in measurable, since a finished one leaves the
            // button at 1.
            b.transform().SetLocalScale(glm::vec3(0.f));
            clock = &e.CreateObject("Clock");
            seconds = &e.CreateObject("Seconds", &clock->transform()).AddComponent<engine::Label>();
            fill = &e.CreateObject("Fill", &clock->transform()).AddComponent<engine::Image>();
            // Hidden to begin with, so a visible clock in a test means that the multiplier has
            // shown it.
            clock->SetActive(false);
            engine::GameObject& bar = e.CreateObject("TapBar");
            ui->TapTapProgressBar = &bar.AddComponent<engine::RectTransform>();
            tapBar = &bar;
            ui->cashMultiplierButton = button;
            ui->cashMultiplierClockObject = clock;
            ui->secondsText = seconds;
            ui->cashMultiplierClockObjectFillBar = fill;
        }
        ads.Attach(*ui);
        e.Tick(kFrame);
    }
    // Rounds to the nearest whole tick, because a plain cast could lose a frame to float error: 1
    // s gives 60 ticks, 0.05 s gives 3.
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) e.Tick(kFrame);
    }
};

TEST(CashMultiplierTimer, CountsDownFrom29WithTheFillAndThenGivesTheTapBarBack) {
    MultiplierHud hud;
    // A value other than 0, so that the restart of the pacing can be seen.
    hud.pacing->currentTime = 3;
    hud.ui->StartX3MultiplierByClaim();

    EXPECT_TRUE(hud.ui->isCashMultiplierActive);
    EXPECT_TRUE(hud.ui->canMultiply);
    EXPECT_TRUE(hud.clock->activeSelf());
    EXPECT_FALSE(hud.tapBar->activeSelf()) << "the tap bar makes room for the clock";
    EXPECT_EQ(hud.seconds->text, "29") << "the first tick shows at once";
    // The fill is the shown number over the full 30 s, so it already starts a little below full.
    EXPECT_FLOAT_EQ(hud.fill->fillAmount(), 29.f / 30.f);
    EXPECT_FLOAT_EQ(hud.pacing->currentTime, 0.f) << "a boost restarts the interstitial pacing";

    hud.Run(1.f);
    EXPECT_EQ(hud.seconds->text, "28");
    // 29 s have passed now. The label reads 0, yet one more second belongs to the multiplier.
    hud.Run(28.f);
    EXPECT_EQ(hud.seconds->text, "0");
    EXPECT_FLOAT_EQ(hud.fill->fillAmount(), 0.f);
    EXPECT_TRUE(hud.ui->canMultiply) << "the last second still counts three times";

    // Brings the total to 30.05 s, just past the end.
    hud.Run(1.05f);
    EXPECT_FALSE(hud.ui->canMultiply);
    EXPECT_FALSE(hud.ui->isCashMultiplierActive);
    EXPECT_FALSE(hud.clock->activeSelf());
    EXPECT_TRUE(hud.tapBar->activeSelf());
}

TEST(CashMultiplierTimer, TriplesEveryWalletCreditForItsThirtySeconds) {
    MultiplierHud hud;
    hud.ui->StartX3MultiplierByClaim();
    EXPECT_FLOAT_EQ(hud.ui->AddMoney(100), 300.f);
    // At 29.5 s the clock already shows 0 and the credit is still tripled.
    hud.Run(29.5f);
    EXPECT_FLOAT_EQ(hud.ui->AddMoney(100), 300.f);
    hud.Run(1.f);
    EXPECT_FLOAT_EQ(hud.ui->AddMoney(100), 100.f);
    // 1000 at the start, plus 300, 300 and 100.
    EXPECT_FLOAT_EQ(hud.ui->money, 1700.f);
}

TEST(CashMultiplierButton, PressPlaysACashBoostVideoAndStartsOnlyWhenItIsWatched) {
    MultiplierHud hud;
    ASSERT_TRUE(hud.button->gameObject().activeSelf());
    hud.button->Press();
    ASSERT_EQ(hud.ads.videos, std::vector<Placement>{Placement::CashBoost});
    EXPECT_FALSE(hud.ui->isCashMultiplierActive) << "nothing starts before the video is done";
    hud.ads.FinishVideo();
    EXPECT_TRUE(hud.ui->isCashMultiplierActive);
    EXPECT_EQ(hud.seconds->text, "29");
}

// Fever mode may begin while the x3 video plays (taps fill the bar); the
// watched video then starts the multiplier once fever is over.
TEST(CashMultiplierButton, AVideoThatEndsDuringFeverStartsTheMultiplierWhenFeverEnds) {
    MultiplierHud hud;
    hud.button->Press();
    // Set by hand to stand for a fever that began after the button was pressed.
    hud.ui->isSpeedBoostActive = true;
    hud.ads.FinishVideo();
    EXPECT_FALSE(hud.ui->isCashMultiplierActive) << "never both at once";
    EXPECT_EQ(hud.ui->queuedBoosts(), 1);

    hud.ui->isSpeedBoostActive = false;
    // Three ticks are enough for the waiting boost to be taken from the queue.
    hud.Run(0.05f);
    EXPECT_TRUE(hud.ui->isCashMultiplierActive);
    EXPECT_TRUE(hud.ui->canMultiply);
    EXPECT_EQ(hud.ui->queuedBoosts(), 0);
}

TEST(CashMultiplierButton, IsIgnoredWhileFeverOrTheMultiplierRuns) {
    struct Case {
        const char* what;
        bool fever;
        bool multiplier;
    };
    for (const Case c :
         {Case{"fever mode", true, false}, Case{"a running multiplier", false, true}}) {
        SCOPED_TRACE(c.what);
        MultiplierHud hud;
        // The flags are set without starting either boost, so the clock and canMultiply keep their
        // idle values unless one of the two requests below gets through.
        hud.ui->isSpeedBoostActive = c.fever;
        hud.ui->isCashMultiplierActive = c.multiplier;
        hud.button->Press();
        // Goes past the button, so the claim is held back by its own check and not by the
        // button's.
        hud.ui->StartX3MultiplierByClaim();
        EXPECT_TRUE(hud.ads.videos.empty());
        EXPECT_FALSE(hud.ui->canMultiply);
        EXPECT_FALSE(hud.clock->activeSelf());
    }
}

TEST(CashMultiplierAvailability, TheButtonFliesInOnlyOnceTheKeyIsStored) {
    {
        // The inner block destroys this HUD before the next one is built, so the two engines never
        // exist together.
        MultiplierHud hud(/*available=*/false);
        EXPECT_FALSE(hud.button->gameObject().activeSelf());
    }
    MultiplierHud hud(/*available=*/true);
    EXPECT_TRUE(hud.button->gameObject().activeSelf());
    hud.Run(0.5f);
    EXPECT_FLOAT_EQ(hud.button->transform().localScale().x, 1.f) << "the fly-in scales it to 1";
    EXPECT_TRUE(hud.log.Contains("button animated"));
}

TEST(CashMultiplierUnlock, TheTutorialsEndStoresTheKeyAtOnceAndOffersThePopupTenSecondsLater) {
    MultiplierHud hud(/*available=*/false);
    engine::Image& backdrop = hud.e.CreateObject("Backdrop").AddComponent<engine::Image>();
    // Three different colour parts and zero alpha, so a write to the wrong part would show.
    backdrop.color = {0.1f, 0.2f, 0.3f, 0.f};
    hud.ui->popupBg = &backdrop;

    OnBoarding::OnBoardingCompleted.Invoke();
    EXPECT_TRUE(hud.log.Contains("came here"));
    EXPECT_EQ(hud.e.store().GetString("isCashMultiplierAvailable"), "true");
    EXPECT_FALSE(hud.button->gameObject().activeSelf())
        << "the button comes with the popup's close";

    // 9.9 s and then 10.1 s after the tutorial's end, one on each side of the ten-second wait.
    hud.Run(9.9f);
    EXPECT_FLOAT_EQ(backdrop.color.w, 0.f);
    hud.Run(0.2f);
    EXPECT_NEAR(backdrop.color.w, 154.f / 255.f, 1e-6f);
    EXPECT_FLOAT_EQ(backdrop.color.x, 0.1f) << "only the alpha changes";
}

// ---------------------------------------------------------------- on the real scene

GameSceneFixture::Seed Played(int roads) {
    // The road count is captured by value, so the returned function can run after this call has
    // ended.
    return [roads](engine::KeyValueStore& store) {
        store.SetInt("isOnBoardingPlayed", 1);
        store.SetInt("onBoardingStep", 4);
        store.SetInt("NumOfRoadsUnlocked", roads);
        store.SetInt("NumOfCars", 1);
        store.SetInt("car1x", 3);
    };
}

// Amounts of the "earned N at X" lines logged since the last call.
std::vector<std::string> Earnings(engine::LogCapture& log) {
    // Keeps the text between the seven characters of "earned " and " at ": "earned 15 at X" has "
    // at " at position 9, so two characters are taken and "15" results. Lines with another
    // beginning are skipped.
    std::vector<std::string> amounts;
    for (const auto& line : log.TakeNew())
        if (line.text.rfind("earned ", 0) == 0)
            amounts.push_back(line.text.substr(7, line.text.find(" at ") - 7));
    return amounts;
}

TEST(CashMultiplierInTheGame, EveryStationEarningIsTripledForThirtySecondsThenBackToNormal) {
    engine::LogCapture log;
    GameSceneFixture game(Played(1));
    // Lets the traffic get going first. Earnings from these ten seconds are read and dropped, so
    // `during` holds later ones only.
    game.Run(10);
    (void)Earnings(log);

    UIManager::Instance->StartX3MultiplierByClaim();
    // Stops just short of 30 s, so each amount collected here must be 5 times 3.
    game.Run(29.8f);
    const auto during = Earnings(log);
    ASSERT_FALSE(during.empty()) << "cars entered stations during the multiplier";
    for (const std::string& amount : during) EXPECT_EQ(amount, "15") << "a level-1 car pays 5";

    // Crosses the end of the multiplier. Amounts logged in this stretch can be of either kind and
    // are dropped before the normal ones are gathered.
    game.Run(0.4f);
    (void)Earnings(log);
    game.Run(20);
    const auto after = Earnings(log);
    ASSERT_FALSE(after.empty());
    for (const std::string& amount : after) EXPECT_EQ(amount, "5");
}

}  // namespace
