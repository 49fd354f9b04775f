/*
 * Puts the road, station, car and merge buttons through one table of cases, so a rule that drifts
 * in one manager fails under that manager's name. An abstract scene hides which fixture builds the
 * world; the test sets balance and badge, asks for a validation and compares what the player would
 * see. Build has to come first, because it fills the pointers the rest reads. Every pairing gets a
 * new scene, so no case inherits a badge or balance from another.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CarsFixture.h"
#include "UnlockFixture.h"

// The four HUD purchase buttons share one validation: the same balance and
// tutorial give the same button, badge, face and state whichever manager
// owns it.
namespace loopway::testing {
namespace {

using State = Enums::ButtonValidationState;

// One manager's button in a scene of its own, set up to cost `Cost()`.
class ButtonScene {
public:
    virtual ~ButtonScene() = default;
    virtual void Build(double money, bool onboarded) = 0;
    // Validate runs the manager's check and Stored reads the field it keeps, so a result that is
    // returned but not saved is caught.
    virtual State Validate() = 0;
    virtual State Stored() = 0;
    virtual bool AtMax() = 0;
    // Null until Build; the pointed-to objects are not owned here, so use them only while the
    // scene lives.
    engine::Button* button = nullptr;
    engine::GameObject* badge = nullptr;
    engine::Label* price = nullptr;
};

class CarsButtonScene : public ButtonScene {
public:
    explicit CarsButtonScene(bool merge) : merge_(merge) {}
    void Build(double money, bool onboarded) override {
        scene_.Build([&](CarsGiven& g) {
            g.money = static_cast<float>(money);
            // These prices must agree with the cost and label in the managers table: 50 for the
            // car, 100 for the merge.
            g.carPrice = 50;
            g.mergePrice = 100;
            g.onboardingDone = onboarded;
        });
        if (merge_) {
            for (int i = 0; i < 3; ++i) scene_.PlaceCar(1);
            scene_.mergeButton->gameObject().SetActive(true);
            button = scene_.mergeButton;
            badge = scene_.merger->watchAdButton;
            price = scene_.merger->priceText;
        } else {
            button = scene_.carButton;
            badge = scene_.spawner->watchAdsButton;
            price = scene_.spawner->priceText;
        }
    }
    State Validate() override {
        return merge_ ? scene_.merger->ChechkButtonValidation()
                      : scene_.spawner->ChechkButtonValidation();
    }
    State Stored() override { return merge_ ? scene_.merger->state : scene_.spawner->state; }
    // The merge side has no such flag here and answers a fixed false.
    bool AtMax() override { return !merge_ && scene_.spawner->isCarsMax; }

private:
    bool merge_;
    CarsScene scene_;
};

class UnlockButtonScene : public ButtonScene, private UnlockFixture {
public:
    explicit UnlockButtonScene(bool station) : station_(station) {}
    // The fixture's pure virtual test body needs a definition before the class can be created
    // outside the test framework.
    void TestBody() override {}
    void Build(double money, bool onboarded) override {
        // The qualified name is required, since the two-argument Build above hides the fixture's
        // own.
        UnlockFixture::Build(1000.f);
        // Balance and tutorial flag are set after the build, so only a later Validate can reflect
        // them.
        save->SetMoney(money);
        store().SetInt("isOnBoardingPlayed", onboarded ? 1 : 0);
        const HudButton& hud = station_ ? stationButton : roadButton;
        button = hud.button;
        badge = hud.badge;
        price = hud.price;
    }
    State Validate() override {
        return station_ ? stations->CheckButtonValidation() : roads->CheckButtonValidation();
    }
    State Stored() override { return station_ ? stations->state : roads->state; }
    bool AtMax() override { return !station_ && roads->isRoadsMax; }

private:
    bool station_;
};

struct Manager {
    const char* name;
    // A factory rather than an instance, so each case starts from an untouched scene.
    std::function<std::unique_ptr<ButtonScene>()> make;
    double cost;
    const char* priceText;
    const char* onFace;
    const char* offFace;
};

struct Case {
    const char* what;
    bool affordable;  // the balance equals the price, or is one short
    bool onboarded;
    // Matters in the tutorial rows, where a shortage leaves the badge as it was; the last two
    // cases differ only here.
    bool badgeBefore;
    State state;
    bool interactable;
    bool badgeAfter;
};

TEST(PurchaseButtons, FollowTheBalanceAndTheTutorialAlike) {
    engine::Log::SetEchoToStderr(false);
    const Manager managers[] = {
        {"road", [] { return std::make_unique<UnlockButtonScene>(false); }, 100, "$100", "road-on",
         "road-off"},
        {"station", [] { return std::make_unique<UnlockButtonScene>(true); }, 300, "$300",
         "station-on", "station-off"},
        {"car", [] { return std::make_unique<CarsButtonScene>(false); }, 50, "$50", "car-on",
         "car-off"},
        {"merge", [] { return std::make_unique<CarsButtonScene>(true); }, 100, "$100", "merge-on",
         "merge-off"},
    };
    const Case cases[] = {
        {"price equal to the balance", true, false, true, State::ImplementationPossible, true,
         false},
        {"short, tutorial done: offer the advert", false, true, false, State::NoCurrency, true,
         true},
        {"short, in the tutorial: badge stays shown", false, false, true, State::NoCurrency, false,
         true},
        {"short, in the tutorial: badge stays hidden", false, false, false, State::NoCurrency,
         false, false},
    };
    for (const Manager& m : managers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.name) + ": " + c.what);
            std::unique_ptr<ButtonScene> scene = m.make();
            // Tests the exact border: with a price of 100 the balance is 100, which is enough, or
            // 99, which is not.
            scene->Build(c.affordable ? m.cost : m.cost - 1, c.onboarded);
            scene->badge->SetActive(c.badgeBefore);

            EXPECT_EQ(scene->Validate(), c.state);
            EXPECT_EQ(scene->Stored(), c.state);
            EXPECT_FALSE(scene->AtMax());
            EXPECT_EQ(scene->button->interactable, c.interactable);
            EXPECT_EQ(scene->badge->activeSelf(), c.badgeAfter);
            // The face follows the state, not interactable: a player who is short after the
            // tutorial can press the button, yet it shows the off face.
            EXPECT_EQ(scene->button->targetGraphic->sprite,
                      c.state == State::ImplementationPossible ? m.onFace : m.offFace);
            EXPECT_EQ(scene->price->text, m.priceText);
        }
    }
}

}  // namespace
}  // namespace loopway::testing
