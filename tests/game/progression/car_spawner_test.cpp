/*
 * Checks how the car spawner sells cars, enforces the map's limit and brings saved cars back after
 * a restart. A test describes its starting state through CarsGiven, lets Build create the scene,
 * then presses the button or advances time and compares wallet, store, button and map. Tables of
 * cases that need independent worlds create a new CarsScene per row, while the parameterized
 * suites get a new fixture per value. Stored values are read with a default the game would not
 * write, so a missing key can be told from a saved one.
 */
#include <functional>

#include "CarsFixture.h"

namespace loopway::testing {
namespace {

using Method = Enums::BuyingMethod;
using State = Enums::ButtonValidationState;

class CarSpawner : public CarsFixture {};

// ---------------------------------------------------------------- buying

struct PaymentCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits.
    const char* name;
    Method method;
    float walletAfter;
};

class CarPayment : public CarsFixture, public ::testing::WithParamInterface<PaymentCase> {};

TEST_P(CarPayment, TheFirstCarCostsTheStartPriceAndRaisesItForTheNextEitherWay) {
    // Given a fresh game: price 50, increment 20, 100 coins.
    Build([&](CarsGiven& g) {
        // 100 coins cover the first car but, after paying 50, not the second at 70. The two
        // payment methods therefore end in different button states: 50 left is too little, while
        // the untouched 100 is enough.
        g.money = 100;
        g.carPrice = 50;
        g.carIncrement = 20;
    });
    // When the player buys a car.
    spawner->OnClickAddCar("car1x", GetParam().method);
    // Then the wallet pays the old price (nothing for a video) and the price rises anyway.
    EXPECT_EQ(Money(), GetParam().walletAfter);
    // The default of -1 makes the check fail if the key was never written, which a default of 0
    // could hide.
    EXPECT_EQ(store().GetFloat("Money", -1), GetParam().walletAfter);
    // 50 + 20 = 70, both with coins and by video.
    EXPECT_EQ(store().GetFloat("CurrentCarPrice", -1), 70);
    EXPECT_EQ(store().GetInt("car1x", 0), 1);
    EXPECT_EQ(store().GetInt("NumOfCars", 0), 1);
    EXPECT_EQ(spawner->priceText->text, "$70");
    EXPECT_EQ(spawner->currentNoOfCars, 1);
    // Stops here on failure, since the state check below means little without the car.
    ASSERT_EQ(CarsOnMap(1), 1);
    // The wallet's change re-ran the add-car check registered with the HUD.
    EXPECT_EQ(spawner->state,
              GetParam().walletAfter >= 70 ? State::ImplementationPossible : State::NoCurrency);
}

INSTANTIATE_TEST_SUITE_P(CarSpawner, CarPayment,
                         ::testing::Values(PaymentCase{"WithCoins", Method::BoughtByCurrency, 50},
                                           PaymentCase{"ByVideo", Method::BoughtByWatchingAds,
                                                       100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarSpawner, TheBoughtCarDrivesOffOnABoughtRoadWithItsEffect) {
    // With a single bought road, paths[0] is the only one the car can be given.
    Build([&](CarsGiven& g) { g.roads = 1; });
    // Taken before the purchase, so the check below holds for whatever size the effect pool has.
    const int effects = pools->Available("newcar");
    spawner->OnClickAddCar("car1x", Method::BoughtByCurrency);
    auto cars = engine_.FindObjectsOfType<CarMechanics>();
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_EQ(cars[0]->_pathCreator.get(), paths[0]);
    EXPECT_EQ(pools->Available("newcar"), effects - 1);
    // Must stop the test when there are no children, because the next lookup would otherwise ask
    // for child -1.
    ASSERT_GT(cars[0]->transform().childCount(), 0);
    // The effect is looked for as the last child, where a newly attached object ends up.
    EXPECT_NE(cars[0]
                  ->transform()
                  .GetChild(cars[0]->transform().childCount() - 1)
                  ->gameObject()
                  .GetComponent<engine::ParticleSystem>(),
              nullptr);
}

TEST_F(CarSpawner, WithoutARoadOrAFreeCarNothingIsBoughtOrCharged) {
    struct Case {
        const char* name;
        std::function<void(CarsGiven&)> given;
        const char* line;
    };
    // Each row removes one thing a purchase needs and names the log line expected for it. Roads
    // are missing in the first; in the second the level-1 pool is empty although the other levels
    // have cars.
    const Case cases[] = {
        {"no road bought", [](CarsGiven& g) { g.roads = 0; }, "No Roads Available"},
        {"pool empty",
         [](CarsGiven& g) {
             g.poolSizes = {0, 4, 2};
         },
         "Queue is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per row keeps wallet, store and log from carrying over.
        CarsScene scene;
        scene.Build(c.given);
        // Drops whatever the build logged, so the count below belongs to the purchase alone.
        scene.log_.Clear();
        scene.spawner->OnClickAddCar("car1x", Method::BoughtByCurrency);
        EXPECT_EQ(scene.log_.Count(c.line), 1);
        EXPECT_EQ(scene.Money(), 1000);
        // Reading back the default shows that the price was never saved, so a refused purchase
        // does not raise it either.
        EXPECT_EQ(scene.store().GetFloat("CurrentCarPrice", -1), -1);
        EXPECT_EQ(scene.store().GetInt("car1x", 0), 0);
        EXPECT_EQ(scene.spawner->currentNoOfCars, 0);
    }
}

// ---------------------------------------------------------------- the cap

struct Unblock {
    // A way to get below the limit again. The action gets the running scene, so it can use the
    // merger or the spawner directly.
    const char* name;
    std::function<void(CarsScene&)> act;
};

class CarCap : public CarsFixture, public ::testing::WithParamInterface<Unblock> {};

TEST_P(CarCap, TheTenthCarOnTwoRoadsReadsMaxUntilRoomIsMade) {
    // Given 2 bought roads with 5 cars allowed on each.
    Build([&](CarsGiven& g) {
        // Plenty of coins for ten rising prices, so the button is stopped by the limit and not by
        // the wallet.
        g.money = 10000;
        g.roads = 2;
        g.maxCarsInGame = 5;
    });
    // The limit is 2 roads x 5 cars = 10, so nine cars must still leave the button usable.
    for (int i = 0; i < 9; ++i) spawner->OnClickAddCar("car1x", Method::BoughtByCurrency);
    EXPECT_TRUE(carButton->interactable);
    EXPECT_NE(spawner->priceText->text, "MAX");
    // When the tenth car is bought.
    spawner->OnClickAddCar("car1x", Method::BoughtByCurrency);
    // Then the button is capped.
    EXPECT_TRUE(spawner->isCarsMax);
    EXPECT_FALSE(carButton->interactable);
    EXPECT_EQ(spawner->priceText->text, "MAX");
    EXPECT_EQ(FaceOf(carButton)->sprite, "car-off");
    // Validating again must not replace MAX with a price, though the wallet could pay. The advert
    // badge stays hidden too, as a video could not buy a car here either.
    EXPECT_EQ(spawner->ChechkButtonValidation(), State::NoImplementationPossible);
    EXPECT_EQ(spawner->priceText->text, "MAX");
    EXPECT_FALSE(spawner->watchAdsButton->activeSelf());
    // When room is made, the button offers the next car again.
    GetParam().act(*this);
    EXPECT_FALSE(spawner->isCarsMax);
    EXPECT_TRUE(carButton->interactable);
    EXPECT_EQ(FaceOf(carButton)->sprite, "car-on");
    // Compared with the current price and not a fixed text, because ten purchases have raised it.
    EXPECT_EQ(spawner->priceText->text, MoneyConverter::ToText(spawner->currentCarPrice));
}

INSTANTIATE_TEST_SUITE_P(CarSpawner, CarCap,
                         ::testing::Values(Unblock{"AMerge",
                                                   [](CarsScene& t) {
                                                       t.merger->OnClickMerge(
                                                           Method::BoughtByCurrency);
                                                       // Three cars become one, so 10 - 3 + 1 = 8. The
                                                       // count drops with the tap, before any frame of the
                                                       // merge has run.
                                                       EXPECT_EQ(t.spawner->currentNoOfCars, 8);
                                                   }},
                                           Unblock{"ANewRoad",
                                                   [](CarsScene& t) {
                                                       // Raises the limit to 15 as three roads would, then
                                                       // asks for the check that lifts the cap. With 10
                                                       // cars there is room again.
                                                       t.spawner->maxCarsCount =
                                                           t.spawner->maxCarsInGame * 3;
                                                       t.spawner->ValidateNumOfCars();
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- restart

TEST_F(CarSpawner, ARestartPlacesTheSavedCarsOneAfterAnotherLevelOneFirst) {
    // Given 3 level-1 and 2 level-2 cars saved.
    Build([&](CarsGiven& g) {
        g.money = 300;
        g.storedCars = {3, 2};
    });
    // The count includes the saved cars at once, before the first of them is on the map. Otherwise
    // purchases made during the respawn could exceed the limit.
    EXPECT_EQ(spawner->currentNoOfCars, 5);
    EXPECT_EQ(spawner->maxCarsCount, 10);
    // Then they come out about 0.8 s apart, the level-1 cars first.
    struct Mark {
        float at;
        int level1;
        int level2;
    };
    // The marks come in pairs around each arrival, due at 0.8, 1.6, 2.4, 3.2 and 4.0 s. The first
    // of a pair shows the car is not early, the second that it has come.
    const Mark marks[] = {{0.7f, 0, 0}, {0.95f, 1, 0}, {1.5f, 1, 0}, {1.75f, 2, 0},
                          {2.3f, 2, 0}, {2.55f, 3, 0}, {3.1f, 3, 0}, {3.35f, 3, 1},
                          {3.9f, 3, 1}, {4.15f, 3, 2}};
    float now = 0;
    for (const Mark& m : marks) {
        // Marks are measured from the end of Build, so only the difference to the previous one is
        // advanced.
        Advance(m.at - now);
        now = m.at;
        SCOPED_TRACE(m.at);
        EXPECT_EQ(CarsOnMap(1), m.level1);
        EXPECT_EQ(CarsOnMap(2), m.level2);
    }
    // Either road is accepted, as the test does not fix which one a returning car gets.
    for (CarMechanics* car : engine_.FindObjectsOfType<CarMechanics>())
        EXPECT_TRUE(car->_pathCreator.get() == paths[0] || car->_pathCreator.get() == paths[1]);
    // Nothing is charged or recorded again, and no effect plays.
    EXPECT_EQ(Money(), 300);
    EXPECT_EQ(Stored(1), 3);
    EXPECT_EQ(Stored(2), 2);
    EXPECT_EQ(store().GetFloat("CurrentCarPrice", -1), -1);
    EXPECT_EQ(pools->Available("newcar"), 12);
    EXPECT_EQ(spawner->currentNoOfCars, 5);
}

// A damaged store may claim any count: a level gets what its pool holds and
// what the map's cap (5 cars x 2 roads here) leaves after the levels above it.
TEST_F(CarSpawner, DamagedSavedCountsAreReadAsTheMapCanHoldThemDearestFirst) {
    // The largest 32-bit signed value: adding even 1 to it overflows, so sums must be limited
    // before they are made.
    constexpr int kHuge = 2147483647;
    struct Case {
        const char* name;
        std::vector<int> stored;
        std::vector<int> placed;  // per level, level 1 first
        int warnings;
    };
    // The pools hold 12, 4 and 2 cars. With every level huge, level 3 takes 2 and level 2 takes 4,
    // which leaves 10 - 6 = 4 for level 1. A single huge level is held to 10 by the map, not to 12
    // by its pool. One warning is expected for each level cut down.
    const Case cases[] = {
        {"one huge level", {kHuge}, {10}, 1},
        {"every level huge, no overflow", {kHuge, kHuge, kHuge}, {4, 4, 2}, 3},
        {"over one pool", {3, 9}, {3, 4}, 1},
        {"fits", {3, 4}, {3, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarsScene scene;
        scene.Build([&](CarsGiven& g) { g.storedCars = c.stored; });
        int total = 0;
        for (int n : c.placed) total += n;
        EXPECT_EQ(scene.spawner->currentNoOfCars, total);
        int warnings = 0;
        for (const auto& line : scene.log_.Lines())
            warnings += line.level == engine::LogLevel::Warning &&
                        line.text.find("is more than this level can hold") != std::string::npos;
        EXPECT_EQ(warnings, c.warnings);
        // 0.8 s per car and one second to spare, so 10 cars get 9 s to arrive.
        scene.Advance(0.8f * static_cast<float>(total) + 1);
        for (size_t level = 0; level < c.placed.size(); ++level) {
            EXPECT_EQ(scene.CarsOnMap(static_cast<int>(level) + 1), c.placed[level]) << level + 1;
            // The store keeps its value until the game writes the key again.
            EXPECT_EQ(scene.Stored(static_cast<int>(level) + 1), c.stored[level]);
        }
        // The next change counts on from what the map holds.
        SaveSystem::Instance->SetNumOfCars("car1x");
        // In the first row this gives 10 + 1 = 11, not the damaged number plus one.
        EXPECT_EQ(scene.Stored(1), c.placed[0] + 1);
    }
}

TEST_F(CarSpawner, ARestartWithoutRoadsLogsOncePerSavedCarAndPlacesNone) {
    Build([&](CarsGiven& g) {
        g.roads = 0;
        g.storedCars = {2, 1};
    });
    // 2 + 1 saved cars give three lines, already logged when Build returns.
    EXPECT_EQ(log_.Count("No Roads Available"), 3);
    // Longer than the 3 x 0.8 = 2.4 s the cars would need, so a late arrival would be noticed.
    Advance(3);
    EXPECT_EQ(engine_.FindObjectsOfType<CarMechanics>().size(), 0u);
    // The saved cars still count, as they are still the player's.
    EXPECT_EQ(spawner->currentNoOfCars, 3);
}

}  // namespace
}  // namespace loopway::testing
