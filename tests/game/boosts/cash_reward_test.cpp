/*
 * Follows the cash reward from the sum on its labels through the video to the wallet, and checks
 * what is offered at scene start and how the drone that carries the offer flies. The reward tests
 * describe stored flags and settings in a HudGiven, build the scene from it, then advance time and
 * compare wallet, store and log. Flags therefore have to be set before Build. The flight tests
 * need no HUD: they place one drone in a bare engine and examine its position and destination tick
 * by tick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/boosts/DroneButton.h"
#include "platform/core/Random.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "tests/game/boosts/PopupFixture.h"
#include "tests/game/progression/CarsFixture.h"

namespace {

using loopway::testing::AdButton;
using loopway::testing::HudGiven;
using loopway::testing::HudScene;
using loopway::testing::Placement;

// The backdrop's alpha while a popup is open, about 0.604; without a popup it is 0.
constexpr float kDimmed = 154.f / 255.f;

// ---------------------------------------------------------------- reward sum and drone wait

class AwardCoinsTest : public ::testing::Test, public HudScene {};

// A plain TEST that builds its own scene for each case, as one fixture object would carry the
// first scene into the next case. The sums cover whole dollars, shown without decimals, and a
// fraction, which keeps its digit.
TEST(AwardCoinsLabels, BothLabelsShowTheSumAndTheSumLastsAsLongAsTheComponent) {
    struct Case {
        float coins;
        const char* label;
    };
    for (const Case& c : {Case{500, "$500"}, Case{250, "$250"}, Case{2.5f, "$2.5"}}) {
        SCOPED_TRACE(c.label);
        HudScene scene;
        HudGiven given;
        given.coins = c.coins;
        scene.Build(given);

        EXPECT_EQ(scene.rewardLabel->text, c.label);
        EXPECT_EQ(scene.droneLabel->text, c.label);
        EXPECT_FLOAT_EQ(AwardCoins::awardCoinsNumber, c.coins);

        // awardCoinsNumber is static and could outlive the component that set it. Destroying the
        // object and letting time pass must bring it back to 0, or the next scene would start with
        // an old sum.
        scene.engine_.Destroy(scene.award->gameObject());
        scene.Advance(0.1f);
        EXPECT_EQ(AwardCoins::awardCoinsNumber, 0.f);
    }
}

TEST_F(AwardCoinsTest, OnceTheFirstMinuteHasPassedTheDroneIsThereAtEveryStart) {
    HudGiven given;
    given.ints["EnteryGiftWait"] = 1;
    // The drone is off in the scene, so finding it active proves that the start-up code switched
    // it on.
    given.droneActiveInScene = false;
    Build(given);

    EXPECT_TRUE(drone->activeSelf());
}

TEST_F(AwardCoinsTest, TheFirstGameShowsTheDroneAfterSixtySecondsAndRemembersIt) {
    Build();
    EXPECT_FALSE(drone->activeSelf());

    // Checked at 59.5 s and again at 60.5 s. The key must still be absent at the first check,
    // since it records that the drone has appeared and not that the wait has begun.
    Advance(59.5f);
    EXPECT_FALSE(drone->activeSelf());
    EXPECT_FALSE(store().HasKey("EnteryGiftWait"));

    Advance(1.f);
    EXPECT_TRUE(drone->activeSelf());
    EXPECT_EQ(store().GetInt("EnteryGiftWait"), 1);
}

TEST_F(AwardCoinsTest, ASceneThatEndsBeforeTheMinuteWritesNothing) {
    Build();
    Advance(30.f);

    // Destroyed halfway through the wait. The 40 s that follow reach 70 s in total, so a wait that
    // had survived its component would have fired by then.
    engine_.Destroy(award->gameObject());
    Advance(40.f);

    EXPECT_FALSE(store().HasKey("EnteryGiftWait"));
    EXPECT_FALSE(drone->activeSelf());
}

// ---------------------------------------------------------------- crediting

struct RewardPress {
    const char* name;
    // A pointer to the member function, so one test body can drive both ways of asking for the
    // reward.
    void (UIManager::*press)();
    Placement placement;
    // Only the reward button's path logs "before ad"; the drone's path must log it zero times.
    bool logsBeforeAd;
};
// GoogleTest finds this overload by argument type and prints the case's name in place of its raw
// bytes.
void PrintTo(const RewardPress& p, std::ostream* os) {
    *os << p.name;
}

class RewardPresses : public ::testing::Test,
                      public HudScene,
                      public ::testing::WithParamInterface<RewardPress> {};

TEST_P(RewardPresses, EachVideoCreditsExactlyTheSumEvenUnderTheMultiplier) {
    const RewardPress& p = GetParam();
    Build();
    // With the multiplier on, an ordinary credit would be tripled. The balance going from 1000 to
    // 1500, and not to 2500, shows that the reward is left out of it.
    ui->canMultiply = true;

    std::invoke(p.press, ui);
    ASSERT_EQ(ads.videos, std::vector{p.placement});
    EXPECT_EQ(log_.Count("before ad"), p.logsBeforeAd ? 1 : 0);
    // The success callback is still held by the recorder here, so a credit at this point would
    // have come from the request itself.
    EXPECT_FLOAT_EQ(StoredMoney(), 1000.f) << "nothing before the video ends";

    ads.FinishVideo();

    EXPECT_FLOAT_EQ(StoredMoney(), 1500.f);
    EXPECT_FLOAT_EQ(ui->money, 1500.f);
    EXPECT_EQ(ui->_moneyText->text, "$1.50K");
    EXPECT_EQ(log_.Count("rewarding..."), 1);
    EXPECT_EQ(log_.Count("500rewadfunction      "), 1);

    std::invoke(p.press, ui);  // the same source can be used again at once
    ads.FinishVideo();
    EXPECT_FLOAT_EQ(StoredMoney(), 2000.f);
}

// Each source has its own placement, so a mix-up between the two fails the test even though both
// pay the same sum.
INSTANTIATE_TEST_SUITE_P(Sources, RewardPresses,
                         ::testing::Values(RewardPress{"RewardButton", &UIManager::GiveReward,
                                                       Placement::CashReward, true},
                                           RewardPress{"Drone",
                                                       &UIManager::GiveRewardViaDroneButton,
                                                       Placement::DroneCash, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AwardCoinsTest, WithoutAVideoNothingIsCredited) {
    Build();
    // Requests are still recorded but their callbacks are dropped, which is why two videos are
    // counted below while the wallet stays at 1000.
    ads.available = false;

    ui->GiveReward();
    ui->GiveRewardViaDroneButton();
    Advance(1.f);

    EXPECT_EQ(ads.videos.size(), 2u);
    EXPECT_FLOAT_EQ(StoredMoney(), 1000.f);
}

class RewardAndPurchaseButtons : public ::testing::Test, public loopway::testing::CarsScene {};

TEST_F(RewardAndPurchaseButtons, TheButtonsKeepTheirStateUntilTheNextWalletChange) {
    Build([](loopway::testing::CarsGiven& g) {
        // Too little for the spawner's button, which gives the test a NoCurrency state to start
        // from.
        g.money = 20;
        g.onboardingDone = true;
    });
    {
        // The component that supplies the reward sum is added to the finished scene in a scope of
        // its own, and the tick after it lets it start before the sum is used.
        engine::Engine::BuildScope scope(engine_);
        engine_.CreateObject("AwardCoins").AddComponent<AwardCoins>().coins = 500;
    }
    engine_.Tick(kFrame);
    UIManager* ui = UIManager::Instance;
    // Brings the button states up to date once, so that the later checks compare against a known
    // state.
    ui->CheckAllButtonValidations();
    ASSERT_EQ(spawner->state, Enums::ButtonValidationState::NoCurrency);

    // Credits the 500 without checking the buttons again: the wallet holds 520 while the spawner
    // still reports NoCurrency.
    ui->CashRewardFunction();

    EXPECT_FLOAT_EQ(Money(), 520.f);
    EXPECT_EQ(spawner->state, Enums::ButtonValidationState::NoCurrency);

    // Going through AddMoney does check the buttons, so one more dollar is enough to update the
    // state.
    ui->AddMoney(1);
    EXPECT_EQ(spawner->state, Enums::ButtonValidationState::ImplementationPossible);
}

// ---------------------------------------------------------------- the reward button at start

struct StartCase {
    const char* name;
    // An empty optional leaves the key out of the store altogether, which is a different start
    // from a key with some other text.
    std::optional<std::string> rewardActive;
    std::optional<std::string> feverUsed;
    // In the cases below this and popupScheduled are never both true: a claimed reward shows its
    // button, an unclaimed one can at most schedule the popup.
    bool buttonShown;
    bool popupScheduled;
};
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardAtStart : public ::testing::Test,
                      public HudScene,
                      public ::testing::WithParamInterface<StartCase> {};

TEST_P(RewardAtStart, ShowsTheButtonOrSchedulesThePopupFromTheStoredFlags) {
    const StartCase& c = GetParam();
    HudGiven given;
    if (c.rewardActive) given.strings["isRewardActive"] = *c.rewardActive;
    if (c.feverUsed) given.strings["canBuyFeverMode"] = *c.feverUsed;
    Build(given);
    const HudScene::Boost& reward = Of(AdButton::RewardCashButton);

    // Half a second is enough for the fly-in to finish, so the scale can be compared with exactly
    // 1.
    Advance(0.5f);
    EXPECT_EQ(reward.adButton->gameObject().activeSelf(), c.buttonShown);
    if (c.buttonShown) {
        EXPECT_FLOAT_EQ(reward.adButton->transform().localScale().x, 1.f) << "it flies in";
        EXPECT_EQ(reward.sparkle->playCount(), 1);
    }
    EXPECT_EQ(log_.Count("Cash Reward activate panel"), c.popupScheduled ? 1 : 0);

    // 19.5 s after the start the popup must still be closed; the next step, at 20.5 s, finds it
    // open if it was scheduled.
    Advance(19.f);
    EXPECT_FALSE(Shown(AdButton::RewardCashButton));

    Advance(1.f);
    EXPECT_EQ(Shown(AdButton::RewardCashButton), c.popupScheduled);
    EXPECT_EQ(BackdropAlpha(), c.popupScheduled ? kDimmed : 0.f);
    if (c.popupScheduled) {
        const std::vector<std::string> expected = {"Cash Reward activate panel",
                                                   "Cash Reward activate panel after wait",
                                                   "enable reward pop up"};
        // Keeps just the three expected texts, in the order they were logged. Other log lines do
        // not matter, but a wrong order, a gap or a repeat breaks the comparison.
        std::vector<std::string> seen;
        for (const auto& text : log_.Texts())
            for (const auto& line : expected)
                if (text == line) seen.push_back(text);
        EXPECT_EQ(seen, expected);
    }
}

// The claim flag is looked at first and has to be exactly "true". "True" counts as unclaimed, so
// together with a used fever it schedules the popup. With neither flag nothing is offered.
INSTANTIATE_TEST_SUITE_P(
    Flags, RewardAtStart,
    ::testing::Values(StartCase{"ClaimedAndFeverUsed", "true", "true", true, false},
                      StartCase{"ClaimedOnly", "true", std::nullopt, true, false},
                      StartCase{"Neither", std::nullopt, std::nullopt, false, false},
                      StartCase{"FeverUsedOnly", std::nullopt, "true", false, true},
                      StartCase{"ClaimFlagInAnotherCase", "True", "true", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- drone movement

class DroneTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;
    // Lower corner of the region in which destinations are chosen, handed to the drone by Build.
    static constexpr int kLowestX = 100;
    static constexpr int kLowestY = 300;

    DroneTest() { engine::Log::SetEchoToStderr(false); }

    // The fixed seed makes the chosen destinations the same in each run. The drone serves as its
    // own button object here, so the position read back is that of the object being moved.
    DroneButton& Build(const glm::vec3& start) {
        engine::Random::InitState(11);
        engine::Engine::BuildScope scope(engine_);
        engine::GameObject& obj = engine_.CreateObject("Drone");
        obj.transform().SetPosition(start);
        obj.AddComponent<engine::RectTransform>();
        drone_ = &obj.AddComponent<DroneButton>();
        drone_->buttonObj = &obj;
        drone_->widthtInPanel = kLowestX;
        drone_->heightInPanel = kLowestY;
        return *drone_;
    }
    glm::vec3 Position() const { return drone_->transform().position(); }

    // A destination has x from 100 up to and including 100 plus the width over 1.4, and a
    // whole-numbered y from 300 up to but not including 300 plus a third of the height.
    static void ExpectInsideTheRegion(const glm::vec3& d) {
        EXPECT_GE(d.x, kLowestX);
        EXPECT_LE(d.x, kLowestX + engine::Screen::width / 1.4f);
        EXPECT_GE(d.y, kLowestY);
        EXPECT_LT(d.y, kLowestY + engine::Screen::height / 3);
        EXPECT_EQ(d.y, std::floor(d.y)) << "a whole number of units";
        EXPECT_EQ(d.z, 0.f);
    }

    engine::Engine engine_;
    engine::LogCapture log_;
    // Null until Build has run, so Position must not be called before it.
    DroneButton* drone_ = nullptr;
};

TEST_F(DroneTest, TheFirstFrameChoosesADestinationWithoutMoving) {
    const glm::vec3 start{360.f, 1000.f, 0.f};  // outside the region
    DroneButton& drone = Build(start);

    engine_.Tick(kFrame);

    EXPECT_EQ(Position(), start);
    EXPECT_NE(drone.destination, start);
    ExpectInsideTheRegion(drone.destination);
}

TEST_F(DroneTest, EachFrameMovesAtMostTheSpeedWhateverTheFrameTime) {
    DroneButton& drone = Build({360.f, 1000.f, 0.f});
    engine_.Tick(kFrame);
    // A copy of the destination the drone is flying to, kept to notice when a new one has been
    // chosen.
    glm::vec3 heading = drone.destination;
    int fullSteps = 0;
    int newDestinations = 0;

    for (int frame = 0; frame < 2000; ++frame) {
        const glm::vec3 before = Position();
        // Taken before the tick, because it decides whether a full step was possible in this
        // frame.
        const float remaining = glm::distance(before, heading);
        // Alternates between 1/60 s and 0.2 s. The step stays the same, since the speed counts
        // units per frame and not per second.
        engine_.Tick(frame % 2 ? kFrame : 0.2f);
        const float step = glm::distance(before, Position());
        ASSERT_LE(step, drone.speed + 1e-3f) << "frame " << frame;
        // Closer than one step, the move may be shorter, so just the upper limit above applies.
        if (remaining > drone.speed) {
            ASSERT_NEAR(step, drone.speed, 1e-3f) << "a full step while far away";
            ++fullSteps;
        }
        if (drone.destination != heading) {
            EXPECT_LT(glm::distance(Position(), heading), 10.f) << "turns only on arrival";
            ExpectInsideTheRegion(drone.destination);
            heading = drone.destination;
            ++newDestinations;
        }
    }
    // The checks inside the branches would pass unnoticed if the branches were never entered;
    // these minimums prove that both were.
    EXPECT_GT(fullSteps, 1000);
    EXPECT_GE(newDestinations, 3);
}

struct EdgeCase {
    const char* name;
    // Where the drone is put by hand after its first frame.
    glm::vec3 pushedTo;
    bool turns;
};
void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class DroneAtTheEdge : public DroneTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(DroneAtTheEdge, TurnsAtOnceOnlyWhenPushedBeyondTheBuffer) {
    const EdgeCase& c = GetParam();
    DroneButton& drone = Build({360.f, 640.f, 0.f});
    // Uses up the choice of the first destination, so a change in the next tick is a reaction to
    // the new position.
    engine_.Tick(kFrame);
    // Lies outside the region, so a newly chosen destination cannot happen to equal it. It is also
    // far from each tested position, which rules out a turn by arrival.
    const glm::vec3 aside{5.f, 5.f, 0.f};  // on screen, outside the region
    drone.transform().SetPosition(c.pushedTo);
    drone.destination = aside;

    engine_.Tick(kFrame);

    if (c.turns) {
        EXPECT_NE(drone.destination, aside);
        ExpectInsideTheRegion(drone.destination);
    } else {
        EXPECT_EQ(drone.destination, aside);
    }
}

// Each edge is tried on both sides of its buffer: at the left, x of -45 is tolerated and x of -100
// makes the drone turn.
INSTANTIATE_TEST_SUITE_P(
    Edges, DroneAtTheEdge,
    ::testing::Values(EdgeCase{"BeyondLeft", {-100.f, 640.f, 0.f}, true},
                      EdgeCase{"BeyondRight", {830.f, 640.f, 0.f}, true},
                      EdgeCase{"BeyondTop", {360.f, -100.f, 0.f}, true},
                      EdgeCase{"BeyondBottom", {360.f, 1400.f, 0.f}, true},
                      EdgeCase{"WithinLeftBuffer", {-45.f, 640.f, 0.f}, false},
                      EdgeCase{"WithinRightBuffer", {765.f, 640.f, 0.f}, false},
                      EdgeCase{"WithinTopBuffer", {360.f, -45.f, 0.f}, false},
                      EdgeCase{"WithinBottomBuffer", {360.f, 1325.f, 0.f}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DroneTest, AButtonChildAtTheOriginMovesWithTheDrone) {
    engine::Random::InitState(11);
    DroneButton* drone = nullptr;
    engine::GameObject* button = nullptr;
    {
        engine::Engine::BuildScope scope(engine_);
        engine::GameObject& obj = engine_.CreateObject("Drone");
        obj.transform().SetPosition({360.f, 1000.f, 0.f});
        // The button is a child left at its parent's origin, so its world position follows the
        // drone. Moving the wrong one of the two would show in the distance below.
        button = &engine_.CreateObject("DroneButton", &obj.transform());
        button->AddComponent<engine::RectTransform>();
        drone = &obj.AddComponent<DroneButton>();
        drone->buttonObj = button;
    }
    engine_.Tick(kFrame);
    EXPECT_EQ(drone->rectTransform, button->GetComponent<engine::RectTransform>());

    // The first tick chose a destination without moving, so these thirty make exactly thirty full
    // steps in a straight line. The wider tolerance allows for rounding that adds up.
    for (int i = 0; i < 30; ++i) engine_.Tick(kFrame);

    EXPECT_NEAR(glm::distance(button->transform().position(), glm::vec3(360.f, 1000.f, 0.f)),
                30 * drone->speed, 1e-2f);
}

TEST_F(DroneTest, ADroneWithoutItsButtonLogsAndStaysPut) {
    DroneButton& drone = Build({360.f, 640.f, 0.f});
    drone.buttonObj = nullptr;

    // Five frames without a button must give one log line and not five.
    for (int i = 0; i < 5; ++i) engine_.Tick(kFrame);

    EXPECT_EQ(Position(), glm::vec3(360.f, 640.f, 0.f));
    EXPECT_EQ(log_.Count("DroneButton: no button object to move"), 1);
}

}  // namespace
