#include "CarsFixture.h"
#include "tests/game/boosts/RewardedVideos.h"

namespace loopway::testing {
namespace {

using Method = Enums::BuyingMethod;
using State = Enums::ButtonValidationState;

class Merge : public CarsFixture {
protected:
    // The whole merge, from the tap to the new car on its road, with D = 1.
    void RunWholeMerge() { Advance(3 * 1.f + 0.8f + 0.2f); }

    CarMechanics* NewestCarOf(int level) {
        GameplayContainers* record = Record(level);
        return record && !record->containers.empty() ? record->containers.back().get() : nullptr;
    }
};

// ---------------------------------------------------------------- the merge

TEST_F(Merge, TakesTheFirstRecordThatQualifiesAndDrivesOnFromTheThirdCarsPoint) {
    // Given records in the order [level 2 with 2 cars, level 1 with 3 cars].
    Build();
    PlaceCar(2);
    PlaceCar(2);
    CarMechanics* a = PlaceCar(1, 3);
    CarMechanics* b = PlaceCar(1, 6);
    CarMechanics* c = PlaceCar(1, 17.5f, 1);
    Advance(0.1f);
    const glm::vec3 where = c->transform().position();
    ASSERT_TRUE(Near(where, paths[1]->path().GetPointAtDistance(17.5f)));
    // When the player merges, paying with coins.
    merger->OnClickMerge(Method::BoughtByCurrency);
    EXPECT_EQ(merger->currentCarName, "car1x");
    EXPECT_EQ(merger->newObjectName, "car2x");
    RunWholeMerge();
    // Then one level-2 car from "car2x" continues C's road from C's exact point.
    CarMechanics* made = NewestCarOf(2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().transform().parent()->gameObject().name, "car2x");
    EXPECT_EQ(made->_pathCreator.get(), paths[1]);
    EXPECT_EQ(made->distanceTravelled, 17.5f);
    EXPECT_TRUE(made->canFollow);
    EXPECT_TRUE(made->cantrigger);
    EXPECT_TRUE(Near(made->transform().position(), where));
    EXPECT_EQ(Record(2)->totalInGameplay, 3);
    EXPECT_EQ(Record(2)->containers.size(), 3u);
    // The level-1 record stays, empty; its cars are back in their pool with no road.
    EXPECT_EQ(merger->containers.front().containerLevel, "2");
    EXPECT_EQ(Record(1)->totalInGameplay, 0);
    EXPECT_TRUE(Record(1)->containers.empty());
    EXPECT_EQ(Free(1), 12);
    for (CarMechanics* car : {a, b, c}) {
        EXPECT_FALSE(car->gameObject().activeSelf());
        EXPECT_EQ(car->_pathCreator.get(), nullptr);
        EXPECT_EQ(car->distanceTravelled, 0);
        EXPECT_FALSE(car->selectedForMerge);
    }
    // The books follow the map.
    EXPECT_EQ(Stored(1), 0);
    EXPECT_EQ(Stored(2), 3);
    EXPECT_EQ(spawner->currentNoOfCars, 3);
    EXPECT_FALSE(spawner->isCarsMax);
    // A new level-1 car joins the old record instead of a new one.
    PlaceCar(1);
    EXPECT_EQ(merger->containers.size(), 2u);
    EXPECT_EQ(Record(1)->totalInGameplay, 1);
}

struct MergePaymentCase {
    const char* name;
    Method method;
    float walletAfter;
};

class MergePayment : public CarsFixture, public ::testing::WithParamInterface<MergePaymentCase> {};

TEST_P(MergePayment, ChargesThePriceShownOrNothingAndRaisesItEitherWay) {
    Build([&](CarsGiven& g) {
        g.money = 500;
        g.mergePrice = 100;
        g.mergeIncrement = 40;
    });
    for (int i = 0; i < 3; ++i) PlaceCar(1);
    merger->OnClickMerge(GetParam().method);
    EXPECT_EQ(Money(), GetParam().walletAfter);
    EXPECT_EQ(merger->currentMergePrice, 140);
    EXPECT_EQ(store().GetFloat("CurrentMergePrice", -1), 140);
    EXPECT_EQ(merger->priceText->text, "$140");
}

INSTANTIATE_TEST_SUITE_P(
    Merge, MergePayment,
    ::testing::Values(MergePaymentCase{"WithCoins", Method::BoughtByCurrency, 400},
                      MergePaymentCase{"ByVideo", Method::BoughtByWatchingAds, 500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Merge, TheAnimationMeetsAtTheCentreOnItsTimeline) {
    // Given three level-1 cars and D = 1 s.
    Build([&](CarsGiven& g) { g.mergeDuration = 1; });
    CarMechanics* a = PlaceCar(1, 3);
    CarMechanics* b = PlaceCar(1, 6);
    CarMechanics* c = PlaceCar(1, 9);
    Advance(0.1f);
    const glm::vec3 p = c->transform().position();
    const glm::vec3 centre = merger->centreMergePoint->position();
    const glm::vec3 left = merger->leftMergePoint->position();
    const glm::vec3 right = merger->rightMergePoint->position();
    CarMechanics* made = nullptr;
    merger->OnClickMerge(Method::BoughtByCurrency);
    EXPECT_FALSE(mergeButton->gameObject().activeSelf());
    EXPECT_TRUE(a->selectedForMerge && b->selectedForMerge && c->selectedForMerge);

    // Each step: what holds just before its mark, then just after it.
    struct Step {
        float mark;
        std::function<void()> before;
        std::function<void()> after;
    };
    const Step steps[] = {
        {1.f,  // D: the three cars reach their points
         [&] { EXPECT_FALSE(Near(a->transform().position(), left)); },
         [&] {
             EXPECT_TRUE(Near(a->transform().position(), left));
             EXPECT_TRUE(Near(b->transform().position(), right));
             EXPECT_TRUE(Near(c->transform().position(), centre));
         }},
        {1.5f + 0.2f,  // 1.5 D + 0.2: A has hopped into the centre
         [&] { EXPECT_FALSE(Near(a->transform().position(), centre)); },
         [&] {
             EXPECT_TRUE(Near(a->transform().position(), centre));
             EXPECT_TRUE(Near(b->transform().position(), right));
         }},
        {2.f + 0.4f,  // 2 D + 0.4: B has hopped in; the new car appears
         [&] {
             EXPECT_FALSE(Near(b->transform().position(), centre));
             EXPECT_EQ(CarsOnMap(2), 0);
         },
         [&] {
             made = NewestCarOf(2);
             ASSERT_NE(made, nullptr);
             EXPECT_TRUE(made->gameObject().activeSelf());
             EXPECT_TRUE(Near(made->transform().position(), centre));
             EXPECT_EQ(CarsOnMap(1), 0);
             EXPECT_TRUE(Record(1)->containers.empty());
             EXPECT_EQ(pools->Available("mergecar"), 11);
         }},
        {3.f + 0.8f,  // 3 D + 0.8: the new car is on C's road
         [&] {
             EXPECT_FALSE(Near(made->transform().position(), p));
             EXPECT_EQ(made->_pathCreator.get(), nullptr);
         },
         [&] {
             EXPECT_TRUE(Near(made->transform().position(), p));
             EXPECT_EQ(made->_pathCreator.get(), paths[0]);
             EXPECT_EQ(made->distanceTravelled, 9);
             EXPECT_EQ(merger->RunningMerges(), 0);
         }},
    };
    float now = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mark);
        Advance(s.mark - 0.05f - now);
        s.before();
        Advance(0.15f);
        now = s.mark + 0.1f;
        s.after();
        if (HasFatalFailure()) return;
    }
}

TEST_F(Merge, LevelsNotBelowMaxLevelAndTopLevelsWithoutANextPoolOfferNoMerge) {
    struct Case {
        const char* name;
        std::vector<int> poolSizes;
        int level;
        State state;
    };
    const Case cases[] = {
        {"level 3 into car4x", {12, 4, 4, 2}, 3, State::ImplementationPossible},
        {"level 3 without car4x", {12, 4, 4}, 3, State::NoImplementationPossible},
        {"level 4 with maxLevel 4", {12, 4, 4, 4, 2}, 4, State::NoImplementationPossible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarsScene scene;
        scene.Build([&](CarsGiven& g) { g.poolSizes = c.poolSizes; });
        for (int i = 0; i < 3; ++i) scene.PlaceCar(c.level);
        EXPECT_EQ(scene.merger->CheckMergeValidation(), c.state);
        EXPECT_EQ(scene.mergeButton->gameObject().activeSelf(),
                  c.state == State::ImplementationPossible);
        scene.log_.Clear();
        scene.merger->OnClickMerge(Method::BoughtByCurrency);
        const bool merged = c.state == State::ImplementationPossible;
        EXPECT_EQ(scene.log_.Count("No Container Available for Merge"), merged ? 0 : 1);
        EXPECT_EQ(scene.Money(), merged ? 900 : 1000);
        EXPECT_EQ(scene.Stored(c.level), merged ? 0 : 3);
    }
}

// ---------------------------------------------------------------- button

// The balance side of the button is shared with the other purchases; the
// merge's own part is whether three cars of a level are there to merge.
TEST_F(Merge, AnAffordableMergeWithoutThreeCarsHidesTheButton) {
    Build([](CarsGiven& g) {
        g.money = 100;
        g.mergePrice = 100;
    });
    for (int i = 0; i < 2; ++i) PlaceCar(1);
    mergeButton->gameObject().SetActive(true);
    EXPECT_EQ(merger->ChechkButtonValidation(), State::NoImplementationPossible);
    EXPECT_EQ(merger->state, State::NoImplementationPossible);
    EXPECT_FALSE(mergeButton->gameObject().activeSelf());
    EXPECT_TRUE(mergeButton->interactable);
    EXPECT_EQ(FaceOf(mergeButton)->sprite, "merge-on");
    EXPECT_FALSE(merger->watchAdButton->activeSelf());
    EXPECT_EQ(merger->priceText->text, "$100");
}

// Every car placed and every merge ended re-checks the merge: the state it
// leaves must still say whether the balance pays, or a press pays with coins
// the player does not have.
TEST_F(Merge, AnUnaffordableMergeStaysTheAdvertRouteWhateverCheckedItLast) {
    for (const bool onboarded : {true, false}) {
        SCOPED_TRACE(onboarded ? "after the tutorial" : "during the tutorial");
        CarsScene scene;
        scene.Build([&](CarsGiven& g) {
            g.money = 1;
            g.onboardingDone = onboarded;
        });
        RewardedVideos videos;
        videos.Attach(*UIManager::Instance);
        for (int i = 0; i < 3; ++i) scene.PlaceCar(1);  // the placements check the merge

        EXPECT_EQ(scene.merger->state, State::NoCurrency);
        EXPECT_TRUE(scene.mergeButton->gameObject().activeSelf());
        EXPECT_EQ(scene.mergeButton->interactable, onboarded);
        EXPECT_EQ(scene.merger->watchAdButton->activeSelf(), onboarded);
        UIManager::Instance->MergeCar();
        EXPECT_EQ(videos.videos.size(), 1u);
        EXPECT_FLOAT_EQ(scene.Money(), 1.f);
        EXPECT_EQ(scene.Stored(1), 3);
    }
}

TEST_F(Merge, ASecondMergePressedAsTheFirstEndsIsOfferedForAVideoNotPaidWithCoins) {
    Build([](CarsGiven& g) {
        g.money = 150;  // one merge of 100; the next costs 140
        g.onboardingDone = true;
    });
    RewardedVideos videos;
    videos.Attach(*UIManager::Instance);
    for (int i = 0; i < 6; ++i) PlaceCar(1, static_cast<float>(i));
    UIManager::Instance->MergeCar();
    EXPECT_FLOAT_EQ(Money(), 50.f);
    RunWholeMerge();  // its end checks the merge again

    EXPECT_EQ(merger->state, State::NoCurrency);
    UIManager::Instance->MergeCar();
    EXPECT_EQ(videos.videos.size(), 1u);
    EXPECT_FLOAT_EQ(Money(), 50.f);
    EXPECT_EQ(Stored(1), 3);
    // Even a merge asked for with coins directly is refused.
    log_.Clear();
    merger->OnClickMerge(Method::BoughtByCurrency);
    EXPECT_EQ(log_.Count("NoCurrency"), 1);
    EXPECT_FLOAT_EQ(Money(), 50.f);
    EXPECT_EQ(merger->RunningMerges(), 0);
}

// Saved cars come back one by one after a restart; those still waiting hold
// their place in their pool, so a merge may not take it from them.
TEST_F(Merge, CarsStillWaitingToRespawnKeepTheirPlaceInTheNextLevelsPool) {
    Build([](CarsGiven& g) {
        g.storedCars = {6, 3};  // level-2 cars come back at 5.6, 6.4 and 7.2 s
        g.poolSizes = {12, 4, 2};
        g.money = 10000;
    });
    Advance(5.f);  // every level-1 car is back, no level-2 car yet
    ASSERT_EQ(CarsOnMap(1), 6);
    EXPECT_EQ(spawner->PendingRespawns("car2x"), 3);
    EXPECT_EQ(merger->CheckMergeValidation(), State::ImplementationPossible);

    merger->OnClickMerge(Method::BoughtByCurrency);  // takes the one free level-2 car
    log_.Clear();
    merger->OnClickMerge(Method::BoughtByCurrency);
    EXPECT_EQ(log_.Count("No Container Available for Merge"), 1);
    EXPECT_EQ(merger->CheckMergeValidation(), State::NoImplementationPossible);
    EXPECT_TRUE(mergeButton->gameObject().activeSelf());  // says why instead of vanishing
    EXPECT_FALSE(mergeButton->interactable);
    EXPECT_EQ(merger->priceText->text, "MAX");

    Advance(3.f);  // the merge ends, the saved level-2 cars are back
    EXPECT_EQ(spawner->PendingRespawns("car2x"), 0);
    EXPECT_EQ(log_.Count("Queue is empty"), 0);
    EXPECT_EQ(Stored(2), 4);
    EXPECT_EQ(CarsOnMap(2), 4);
    EXPECT_EQ(Stored(1), CarsOnMap(1));
    EXPECT_EQ(spawner->currentNoOfCars, CarsOnMap(1) + CarsOnMap(2));
}

// ---------------------------------------------------------------- overlapping merges

TEST_F(Merge, ASecondMergeOfTheSameLevelTakesTheNextThreeCars) {
    Build();
    std::vector<CarMechanics*> cars;
    for (int i = 0; i < 6; ++i)
        cars.push_back(PlaceCar(1, 2.f * static_cast<float>(i + 1), i < 3 ? 0 : 1));
    merger->OnClickMerge(Method::BoughtByCurrency);
    Advance(0.5f);
    merger->OnClickMerge(Method::BoughtByCurrency);
    for (CarMechanics* car : cars) EXPECT_TRUE(car->selectedForMerge);
    RunWholeMerge();
    // Each new car drives on from its own third car's point.
    ASSERT_EQ(Record(2)->containers.size(), 2u);
    CarMechanics* first = Record(2)->containers[0].get();
    CarMechanics* second = Record(2)->containers[1].get();
    EXPECT_EQ(first->_pathCreator.get(), paths[0]);
    EXPECT_EQ(first->distanceTravelled, 6);
    EXPECT_EQ(second->_pathCreator.get(), paths[1]);
    EXPECT_EQ(second->distanceTravelled, 12);
    EXPECT_EQ(Free(1), 12);
    EXPECT_EQ(Stored(1), 0);
    EXPECT_EQ(Stored(2), 2);
    EXPECT_EQ(Money(), 1000 - 100 - 140);
}

TEST_F(Merge, ASecondMergeOfAnotherLevelLeavesTheFirstMergesPoolsAlone) {
    // Given [level 1 with 3 cars, level 2 with 3 cars].
    Build();
    for (int i = 0; i < 3; ++i) PlaceCar(1);
    for (int i = 0; i < 3; ++i) PlaceCar(2);
    // When the level-2 merge is tapped while the level-1 merge still runs.
    merger->OnClickMerge(Method::BoughtByCurrency);
    Advance(0.5f);
    merger->OnClickMerge(Method::BoughtByCurrency);
    EXPECT_EQ(merger->newObjectName, "car3x");
    RunWholeMerge();
    // Then the first merge still returned level-1 cars to "car1x" and made a level-2 car.
    EXPECT_EQ(Free(1), 12);
    EXPECT_EQ(Free(2), 4 - 1 - 3 + 3);
    EXPECT_EQ(Free(3), 2 - 1);
    EXPECT_EQ(CarsOnMap(1), 0);
    EXPECT_EQ(CarsOnMap(2), 1);
    EXPECT_EQ(CarsOnMap(3), 1);
    EXPECT_EQ(Stored(1), 0);
    EXPECT_EQ(Stored(2), 1);
    EXPECT_EQ(Stored(3), 1);
    EXPECT_EQ(spawner->currentNoOfCars, 2);
}

TEST_F(Merge, TheNewCarOfARunningMergeIsNotMergedBeforeItHasItsRoad) {
    Build();
    for (int i = 0; i < 3; ++i) PlaceCar(1);
    for (int i = 0; i < 2; ++i) PlaceCar(2);
    merger->OnClickMerge(Method::BoughtByCurrency);
    Advance(2.f + 0.4f + 0.2f);  // past the hop of B: the level-2 record counts 3
    ASSERT_EQ(Record(2)->totalInGameplay, 3);
    EXPECT_EQ(merger->CheckMergeValidation(), State::NoImplementationPossible);
    log_.Clear();
    const float money = Money();
    merger->OnClickMerge(Method::BoughtByCurrency);
    EXPECT_EQ(log_.Count("No Container Available for Merge"), 1);
    EXPECT_EQ(Money(), money);
    Advance(1.5f);
    EXPECT_EQ(merger->state, State::ImplementationPossible);
    EXPECT_TRUE(mergeButton->gameObject().activeSelf());
}

// ---------------------------------------------------------------- next pool exhausted

struct ExhaustedCase {
    const char* name;
    int levelTwoOut;  // level-2 cars already on the map; "car2x" holds 1
    int taps;
    int merges;
};

class MergePoolExhausted : public Merge, public ::testing::WithParamInterface<ExhaustedCase> {};

TEST_P(MergePoolExhausted, LosesNoCarAndNoCoinAndKeepsTheCountsTrue) {
    const ExhaustedCase& c = GetParam();
    Build([&](CarsGiven& g) { g.poolSizes = {12, 1, 2}; });
    for (int i = 0; i < c.levelTwoOut; ++i) PlaceCar(2);
    std::vector<CarMechanics*> cars;
    for (int i = 0; i < 6; ++i) cars.push_back(PlaceCar(1, static_cast<float>(i)));
    log_.Clear();
    for (int t = 0; t < c.taps; ++t) merger->OnClickMerge(Method::BoughtByCurrency);
    EXPECT_EQ(log_.Count("No Container Available for Merge"), c.taps - c.merges);
    RunWholeMerge();
    EXPECT_EQ(Money(), 1000 - 100 * c.merges);
    EXPECT_EQ(store().GetFloat("CurrentMergePrice", 100), 100 + 40 * c.merges);
    // What the store says is what drives on the map.
    EXPECT_EQ(Stored(1), CarsOnMap(1));
    EXPECT_EQ(Stored(2), CarsOnMap(2));
    EXPECT_EQ(CarsOnMap(1), 6 - 3 * c.merges);
    EXPECT_EQ(spawner->currentNoOfCars, CarsOnMap(1) + CarsOnMap(2));
    // The cars left behind still drive and can still be merged later.
    EXPECT_EQ(Record(1)->totalInGameplay, 6 - 3 * c.merges);
    for (size_t i = 3 * static_cast<size_t>(c.merges); i < cars.size(); ++i) {
        EXPECT_TRUE(cars[i]->canFollow);
        EXPECT_FALSE(cars[i]->selectedForMerge);
        EXPECT_EQ(cars[i]->_pathCreator.get(), paths[0]);
    }
    // The button tells why the three cars left cannot be merged.
    EXPECT_EQ(merger->CheckMergeValidation(), State::NoImplementationPossible);
    EXPECT_TRUE(mergeButton->gameObject().activeSelf());
    EXPECT_FALSE(mergeButton->interactable);
    EXPECT_EQ(merger->priceText->text, "MAX");
}

INSTANTIATE_TEST_SUITE_P(Merge, MergePoolExhausted,
                         ::testing::Values(ExhaustedCase{"NoFreeCar", 1, 1, 0},
                                           ExhaustedCase{"OneFreeCarTwoTaps", 0, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace loopway::testing
