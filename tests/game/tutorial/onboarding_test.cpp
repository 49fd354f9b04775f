/*
 * Plays the tutorial from a chosen saved state and checks what the player sees and what is stored.
 * The fixture seeds the store, builds the car scene and HUD pieces, then adds the tutorial, so the
 * saved step and played flag are in place before it starts. Tests press through the HUD or send
 * notices on its static click event, advance the clock, and read back the hints, backdrop, bar and
 * saved step. Waits are checked on both sides: the tap hint is absent after 2.9 s and up after 3.1
 * s.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/boosts/Popup.h"
#include "game/state/UIManager.h"
#include "game/tutorial/OnBoarding.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/game/progression/CarsFixture.h"

namespace {

using choices = OnBoarding::choices;
using loopway::testing::CarsGiven;
using loopway::testing::CarsScene;
using loopway::testing::Near;

// Alpha of the dimmed backdrop, about 0.604; a hidden backdrop reads exactly 0.
constexpr float kDimmed = 154.f / 255.f;
// The two places differ only in height, 560 units apart, so a bar still in flight is easily told
// from one that has arrived.
const glm::vec3 kBarDuringTapStep{360, 640, 0};
const glm::vec3 kBarHome{360, 1200, 0};

// Counts the completions for as long as it lives.
struct CompletionListener {
    int heard = 0;
    CompletionListener() {
        // Registered under this object's address, which the destructor uses to remove it again.
        // The event is static and outlives a test, so a listener left behind would be called with
        // a dangling pointer; a copy would have an address that was never registered, hence no
        // copying.
        OnBoarding::OnBoardingCompleted.Add(this, [this] { ++heard; });
    }
    ~CompletionListener() { OnBoarding::OnBoardingCompleted.Remove(this); }
    CompletionListener(const CompletionListener&) = delete;
    CompletionListener& operator=(const CompletionListener&) = delete;
};

// The defaults describe a new player with roads and coins to spare, so a test sets only what its
// story changes.
struct TutorialGiven {
    int storedStep = 0;
    bool played = false;
    // Index 0 is level one: {3} means three saved cars of the lowest level.
    std::vector<int> storedCars;  // saved cars per level, restored at scene start
    bool withTapBar = true;
    float money = 1000;
    int roads = 2;
};

// The car scene with the HUD pieces the tutorial points at: the four hints,
// the tap bar, its place on the HUD, the popup backdrop and the multiplier popup.
class OnBoardingTest : public ::testing::Test, public CarsScene {
protected:
    void Start(const TutorialGiven& t = {}) {
        // Written before the tutorial object is created below, because a restart is simulated
        // purely by what the store holds at that moment.
        store().SetInt("onBoardingStep", t.storedStep);
        if (t.played) store().SetInt("isOnBoardingPlayed", 1);
        Build([&](CarsGiven& g) {
            g.storedCars = t.storedCars;
            g.money = t.money;
            g.roads = t.roads;
        });
        ui = UIManager::Instance;
        {
            // The pieces are created and wired inside this scope, and the first tick comes after
            // it closes, so by then the thumbs and the bar are assigned.
            engine::Engine::BuildScope scope(engine_);
            backdrop = &engine_.CreateObject("PopupBg").AddComponent<engine::Image>();
            ui->popupBg = backdrop;
            ui->HidePopupParent();
            ui->point = &engine_.CreateObject("TapBarPlace").transform();
            ui->point->SetPosition(kBarHome);
            if (t.withTapBar) {
                engine::GameObject& bar = engine_.CreateObject("TapTapProgressBar");
                tapBar = &bar.AddComponent<engine::RectTransform>();
                bar.transform().SetPosition(kBarDuringTapStep);
                bar.SetActive(false);  // as the HUD leaves it before the tutorial's tap step
                ui->TapTapProgressBar = tapBar;
            }
            engine::GameObject& popup = engine_.CreateObject("CashMultiplierPopup");
            ui->cashMultiplierPopup = &popup.AddComponent<Popup>();
            popup.SetActive(false);

            tutorial = &engine_.CreateObject("OnBoarding").AddComponent<OnBoarding>();
            tutorial->addRoadThumb = &Thumb("road");
            tutorial->addCarThumb = &Thumb("car");
            tutorial->mergeCarsThumb = &Thumb("merge");
            tutorial->tapTapThumb = &Thumb("tap");
            // Stays null when the test asks for no tap bar, which is how the tutorial is made to
            // run without one.
            tutorial->TapTapProgressBar = tapBar;
        }
        engine_.Tick(kFrame);
        ui->CheckAllButtonValidations();  // the managers registered after the HUD started
    }

    // Starts on the given stored step, with `more` changing the rest.
    void StartAt(int storedStep, const std::function<void(TutorialGiven&)>& more = {}) {
        TutorialGiven t;
        t.storedStep = storedStep;
        if (more) more(t);
        Start(t);
    }

    // The hints on screen, "+"-joined, or "none".
    std::string Hints() const {
        // Joined in creation order: road, car, merge, tap. Two hints up at once would read
        // "road+car", so comparing with a single name also proves that the others are hidden.
        std::string shown;
        for (const auto& [name, thumb] : thumbs_)
            if (thumb->activeSelf()) shown += (shown.empty() ? "" : "+") + name;
        return shown.empty() ? "none" : shown;
    }
    // The odd default tells a step that was never stored from a stored 0 or -1.
    int Step() { return store().GetInt("onBoardingStep", -100); }
    int Played() { return store().GetInt("isOnBoardingPlayed", 0); }
    float Backdrop() const { return backdrop->color.w; }
    // This and BarAt dereference the bar, so they must not be called in a test started with
    // withTapBar off.
    bool BarShown() const { return tapBar->gameObject().activeSelf(); }
    glm::vec3 BarAt() const { return tapBar->transform().position(); }
    bool MultiplierPopupShown() const { return ui->cashMultiplierPopup->gameObject().activeSelf(); }
    bool TutorialOn() const { return tutorial->gameObject().activeSelf(); }

    // Restart at the tap step and wait until its hint is up.
    void ReachTapHint() {
        // Step 3 shows its hint after a three-second wait; 3.1 s is just past it. A failed
        // assertion here leaves only this helper, not the calling test.
        StartAt(3);
        Advance(3.1f);
        ASSERT_EQ(Hints(), "tap");
    }

    UIManager* ui = nullptr;
    OnBoarding* tutorial = nullptr;
    engine::Image* backdrop = nullptr;
    engine::RectTransform* tapBar = nullptr;

private:
    engine::GameObject& Thumb(const std::string& name) {
        engine::GameObject& thumb = engine_.CreateObject(name + "Thumb");
        // The list keeps pointers to the engine's objects, so its growth does not disturb the
        // addresses already handed to the tutorial.
        thumbs_.emplace_back(name, &thumb);
        return thumb;
    }
    std::vector<std::pair<std::string, engine::GameObject*>> thumbs_;
};

// ---------------------------------------------------------------- the walk-through

TEST_F(OnBoardingTest, ANewPlayerIsLedFromTheRoadThroughThreeCarsAndAMergeToTheTap) {
    Start();
    EXPECT_EQ(Hints(), "road");
    EXPECT_EQ(log_.Count("0"), 1) << "the stored played flag is logged at start";

    ui->AddNewRoad();
    EXPECT_EQ(Hints(), "car");
    EXPECT_EQ(Step(), 1);

    ui->AddCar();
    ui->AddCar();
    ASSERT_EQ(spawner->currentNoOfCars, 2);
    EXPECT_EQ(Hints(), "car") << "the first two cars leave the car hint up";
    EXPECT_EQ(Step(), 1);
    EXPECT_FALSE(log_.Contains("three cars added"));

    // This is the first press made with two cars already present, and that is what ends the step.
    ui->AddCar();
    EXPECT_EQ(spawner->currentNoOfCars, 3);
    EXPECT_EQ(log_.Count("three cars added"), 1);
    EXPECT_EQ(Step(), 2);
    // The merge hint needs a frame to appear after the step has changed.
    Advance(kFrame);
    EXPECT_EQ(Hints(), "merge") << "three cars and the coins for their merge";

    ui->MergeCar();
    Advance(kFrame);  // the merge has started
    EXPECT_EQ(log_.Count("calling merge"), 1);
    EXPECT_EQ(Hints(), "none");
    EXPECT_EQ(Step(), 3);

    // Together with the frame above this stays just short of three seconds since the merge
    // started; the 0.2 s below crosses that mark.
    Advance(2.9f);
    EXPECT_EQ(Hints(), "none");
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(Backdrop(), 0.f);

    Advance(0.2f);
    EXPECT_EQ(Hints(), "tap");
    EXPECT_TRUE(BarShown());
    EXPECT_FLOAT_EQ(Backdrop(), kDimmed);
    EXPECT_EQ(tutorial->currentState, choices::taptap);

    // Progress is saved and the tutorial object switched off within the press itself, while the
    // bar's flight carries on without it.
    ui->TapTapClicked();
    EXPECT_EQ(Hints(), "none");
    EXPECT_EQ(Played(), 1);
    EXPECT_EQ(Step(), 4);
    EXPECT_FALSE(TutorialOn());

    // The flight takes between 0.5 s and 1.05 s: the first check finds the bar under way, the
    // second, 0.55 s later, finds it home.
    Advance(0.5f);
    EXPECT_FALSE(Near(BarAt(), kBarHome, 1.f)) << "the bar flies, it does not jump";
    EXPECT_FLOAT_EQ(Backdrop(), kDimmed) << "the backdrop stays dimmed until the bar arrives";

    Advance(0.55f);
    EXPECT_TRUE(Near(BarAt(), kBarHome));
    EXPECT_TRUE(BarShown());
    EXPECT_EQ(Backdrop(), 0.f);
}

// ---------------------------------------------------------------- restart

struct RestartCase {
    // One row per stored step: the hint right after the start, the hint once three seconds have
    // passed, and whether the bar and dimmed backdrop have come up by then.
    int storedStep;
    std::string hintAtOnce;
    std::string hintAfter3s;
    bool tapStepAfter3s;
};

class OnBoardingRestart : public OnBoardingTest,
                          public ::testing::WithParamInterface<RestartCase> {};

TEST_P(OnBoardingRestart, AtTheStoredStep) {
    const RestartCase& c = GetParam();
    StartAt(c.storedStep);
    EXPECT_EQ(Hints(), c.hintAtOnce);

    Advance(2.9f);
    EXPECT_EQ(Hints(), c.hintAtOnce);
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(Backdrop(), 0.f);

    Advance(0.2f);
    EXPECT_EQ(Hints(), c.hintAfter3s);
    EXPECT_EQ(BarShown(), c.tapStepAfter3s);
    EXPECT_FLOAT_EQ(Backdrop(), c.tapStepAfter3s ? kDimmed : 0.f);
    EXPECT_EQ(Step(), c.storedStep) << "resuming stores nothing new";
    EXPECT_TRUE(TutorialOn());
}

// Step 2 shows nothing here because no cars are saved, so there is nothing to merge. Steps 4, 7
// and -1 match no hint, yet the tutorial stays on: only the played flag switches it off at start.
INSTANTIATE_TEST_SUITE_P(
    Steps, OnBoardingRestart,
    ::testing::Values(RestartCase{0, "road", "road", false}, RestartCase{1, "car", "car", false},
                      RestartCase{2, "none", "none", false}, RestartCase{3, "none", "tap", true},
                      RestartCase{4, "none", "none", false}, RestartCase{7, "none", "none", false},
                      RestartCase{-1, "none", "none", false}),
    [](const auto& info) {
        // Test names may not contain a minus sign, so -1 becomes "Minus1".
        const int step = info.param.storedStep;
        return (step < 0 ? "Minus" + std::to_string(-step) : std::to_string(step));
    });

// The merge step teaches a merge: its hint waits until one can be paid, and
// only a merge that starts ends the step; a press anywhere, on the grey MERGE
// or one more CAR does not.
TEST_F(OnBoardingTest, TheMergeStepWaitsForAMergeThatCanBePaidAndEndsWhenOneStarts) {
    StartAt(2, [](TutorialGiven& t) {
        t.storedCars = {3};
        t.money = 40;  // the merge costs 100
    });
    Advance(3);  // the saved cars come back 0.8 s apart
    ASSERT_EQ(spawner->currentNoOfCars, 3);
    EXPECT_EQ(Hints(), "none") << "a merge that cannot be paid is not pointed at";
    EXPECT_FALSE(mergeButton->interactable);

    ui->TapTapClicked();  // the finger on the grey MERGE, or anywhere
    ui->TapTapClicked();
    Advance(0.5f);
    EXPECT_EQ(Step(), 2);
    EXPECT_FALSE(log_.Contains("calling merge"));

    // 40 + 1000 = 1040 coins, well above the 100 the merge costs; the cars were already there, so
    // money alone brings the hint.
    ui->AddMoney(1000);
    Advance(kFrame);
    EXPECT_EQ(Hints(), "merge") << "now it can be paid";
    ui->AddCar();  // a fast extra CAR press
    ui->TapTapClicked();
    Advance(0.5f);
    EXPECT_EQ(Hints(), "merge");
    EXPECT_EQ(Step(), 2);

    ui->MergeCar();
    Advance(kFrame);
    EXPECT_EQ(log_.Count("calling merge"), 1);
    EXPECT_EQ(Hints(), "none");
    EXPECT_EQ(Step(), 3);
    ui->TapTapClicked();  // presses while the merge plays start nothing more
    ui->AddCar();
    // Long enough for the tap step's wait to run out despite the extra presses, and for a second
    // start to show up in the log.
    Advance(3.1f);
    EXPECT_EQ(log_.Count("calling merge"), 1) << "the tap step starts once";
    EXPECT_EQ(Hints(), "tap");
}

// A game closed between the road press and its road (or a save that lost
// it) resumes at the road step: cars and a merge need a road first.
TEST_F(OnBoardingTest, AResumedCarStepWithoutItsRoadPointsAtTheRoadAgain) {
    // With no road the stored step is itself put back from 1 to 0, so closing the game again would
    // also resume at the road.
    StartAt(1, [](TutorialGiven& t) { t.roads = 0; });
    EXPECT_EQ(Hints(), "road");
    EXPECT_EQ(tutorial->currentState, choices::addroad);
    EXPECT_EQ(Step(), 0);
    ui->AddNewRoad();
    EXPECT_EQ(Hints(), "car");
    EXPECT_EQ(Step(), 1);
}

// Falls back the whole way from step 2 to 0, not merely to the car step before it.
TEST_F(OnBoardingTest, AResumedMergeStepWithoutItsRoadPointsAtTheRoadAgain) {
    StartAt(2, [](TutorialGiven& t) { t.roads = 0; });
    EXPECT_EQ(Hints(), "road");
    EXPECT_EQ(Step(), 0);
}

TEST_F(OnBoardingTest, AfterARestartAtTheCarStepOnlyThePressWithTwoCarsAlreadyInTheGameAdvances) {
    StartAt(1, [](TutorialGiven& t) { t.storedCars = {1}; });
    ASSERT_EQ(spawner->currentNoOfCars, 1) << "the saved car counts at once";

    // The count before the press decides: this one finds 1 car and leaves 2, so the step stays;
    // the next finds 2 and advances.
    ui->AddCar();
    EXPECT_EQ(spawner->currentNoOfCars, 2);
    EXPECT_EQ(Hints(), "car") << "one car before the press is not enough";
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(tutorial->currentState, choices::addcar);

    ui->AddCar();
    EXPECT_EQ(Step(), 2);
    Advance(1);  // the saved car is back on the road: three to merge
    EXPECT_EQ(Hints(), "merge");
}

TEST_F(OnBoardingTest, ARoadPressWhileARestartedTapStepWaitsDoesNotReopenTheRoadStep) {
    StartAt(3);
    Advance(1);

    ui->AddNewRoad();
    ui->AddCar();
    EXPECT_EQ(Hints(), "none");
    EXPECT_EQ(Step(), 3);

    // 1 + 2.1 = 3.1 s since the start, so the presses in between neither cancelled nor restarted
    // the wait.
    Advance(2.1f);
    EXPECT_EQ(Hints(), "tap") << "no car hint left behind";
    EXPECT_EQ(tutorial->currentState, choices::taptap);
}

// ---------------------------------------------------------------- played and completion

TEST_F(OnBoardingTest, OncePlayedTheTutorialSwitchesItselfOffAndReactsToNothing) {
    // Created before the start, so a completion announced while the tutorial starts up would be
    // heard too.
    CompletionListener completions;
    StartAt(2, [](TutorialGiven& t) { t.played = true; });

    EXPECT_FALSE(TutorialOn());
    EXPECT_EQ(Hints(), "none");
    EXPECT_EQ(log_.Count("1"), 1);
    EXPECT_EQ(UIManager::OnClick.Count(), 0u) << "no longer listening to the HUD";

    // The presses that would carry an active tutorial through its steps, followed by a pause
    // longer than the tap step's wait.
    ui->AddNewRoad();
    for (int i = 0; i < 3; ++i) ui->AddCar();
    ui->TapTapClicked();
    Advance(4);
    ui->TapTapClicked();

    EXPECT_EQ(Hints(), "none");
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(Backdrop(), 0.f);
    EXPECT_EQ(Step(), 2);
    EXPECT_FALSE(log_.Contains("three cars added"));
    EXPECT_FALSE(log_.Contains("calling merge"));
    EXPECT_EQ(completions.heard, 0);
}

TEST_F(OnBoardingTest, CompletionIsAnnouncedExactlyOnce) {
    CompletionListener completions;
    ReachTapHint();

    ui->TapTapClicked();
    ui->TapTapClicked();
    // Bypasses the click event, from which the tutorial has already unsubscribed, so this tests
    // its own guard against completing twice.
    tutorial->OnClickMoveNext(choices::taptap);  // even when called directly
    Advance(2);

    EXPECT_EQ(completions.heard, 1);
    EXPECT_EQ(log_.Count("came here"), 1);
    EXPECT_EQ(UIManager::OnClick.Count(), 0u);
}

struct MismatchCase {
    int storedStep;
    std::vector<choices> notices;
    std::string hint;
    choices state;
};

class OnBoardingMismatch : public OnBoardingTest,
                           public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(OnBoardingMismatch, NoticesThatDoNotMatchTheStepAreIgnored) {
    const MismatchCase& c = GetParam();
    CompletionListener completions;
    // Enough cars that a matching car press would advance.
    StartAt(c.storedStep, [](TutorialGiven& t) { t.storedCars = {3}; });
    // Lets the three saved cars return and, for step 3, the tap hint appear, so the notices arrive
    // at a settled step.
    Advance(3.1f);
    ASSERT_EQ(Hints(), c.hint);

    // Sent straight to the event, without a HUD press, so no road, car or money changes and only
    // the tutorial's matching is tested.
    for (choices notice : c.notices) UIManager::OnClick.Invoke(notice);
    // A tap step wrongly begun by a notice would show only after its wait, so the check comes
    // later than that.
    Advance(3.1f);

    EXPECT_EQ(Hints(), c.hint);
    EXPECT_EQ(tutorial->currentState, c.state);
    EXPECT_EQ(Step(), c.storedStep);
    EXPECT_EQ(Played(), 0);
    EXPECT_EQ(completions.heard, 0);
}

// Each row sends the three notices that do not belong to its step.
INSTANTIATE_TEST_SUITE_P(
    Steps, OnBoardingMismatch,
    ::testing::Values(
        MismatchCase{
            0, {choices::addcar, choices::mergecars, choices::taptap}, "road", choices::addroad},
        MismatchCase{
            1, {choices::addroad, choices::mergecars, choices::taptap}, "car", choices::addcar},
        MismatchCase{
            3, {choices::addroad, choices::addcar, choices::mergecars}, "tap", choices::taptap}),
    [](const auto& info) { return "Step" + std::to_string(info.param.storedStep); });

TEST_F(OnBoardingTest, TheBarStillFliesHomeWhenTheHudIsGoneBeforeItArrives) {
    ReachTapHint();
    ui->TapTapClicked();
    // The bar and its destination are objects of their own, so both survive the HUD and the flight
    // still has somewhere to go.
    engine_.DestroyImmediate(ui->gameObject());
    ASSERT_EQ(UIManager::Instance, nullptr);

    Advance(1.2f);

    EXPECT_TRUE(Near(BarAt(), kBarHome));
    EXPECT_FLOAT_EQ(Backdrop(), kDimmed) << "no HUD left to clear it";
}

TEST_F(OnBoardingTest, WithoutATapBarTheTutorialStillCompletesAndClearsTheBackdropAtOnce) {
    StartAt(3, [](TutorialGiven& t) { t.withTapBar = false; });
    EXPECT_TRUE(
        log_.Contains("OnBoarding: no TapTapProgressBar set; the tutorial goes on without it"));
    Advance(3.1f);
    ASSERT_EQ(Hints(), "tap");
    ASSERT_FLOAT_EQ(Backdrop(), kDimmed);

    // Clearing the backdrop normally waits for the bar to arrive; with no bar to fly it must
    // happen within this press.
    ui->TapTapClicked();

    EXPECT_EQ(Backdrop(), 0.f);
    EXPECT_EQ(Played(), 1);
    EXPECT_FALSE(TutorialOn());
}

// ---------------------------------------------------------------- with the HUD listening

TEST_F(OnBoardingTest, CompletingUnlocksTheCashMultiplierAtOnceAndOffersItTenSecondsLater) {
    ReachTapHint();
    ASSERT_EQ(store().GetString("isCashMultiplierAvailable", ""), "");

    ui->TapTapClicked();
    EXPECT_EQ(log_.Count("came here"), 1);
    EXPECT_EQ(store().GetString("isCashMultiplierAvailable", ""), "true");

    // The bar lands about one second in and clears the backdrop, which is dimmed again when the
    // popup opens. 9.8 s and 10.1 s lie on either side of the ten-second delay.
    Advance(9.8f);
    EXPECT_FALSE(MultiplierPopupShown());
    EXPECT_EQ(Backdrop(), 0.f) << "cleared when the bar arrived";

    Advance(0.3f);
    EXPECT_TRUE(MultiplierPopupShown());
    EXPECT_FLOAT_EQ(Backdrop(), kDimmed);
}

}  // namespace
