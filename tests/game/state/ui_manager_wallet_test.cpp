/*
 * Runs UIManager's money operations and checks that the HUD's balance, the stored "Money" value
 * and the label text agree. BuildHud seeds the store and creates the objects, and the first frame
 * then starts the HUD, which loads and shows that balance. StartScene runs that frame before it
 * registers a counting validator, so checks_ leaves out the validation done at the start while
 * validationCount includes it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "platform/ui/Label.h"
#include "tests/game/state/StateFixture.h"

namespace {

using loopway::testing::StateFixture;

// A game scene's wallet: the save system, the formatter, the HUD and its money
// label, with one stand-in purchase check that tallies its runs.
class WalletTest : public StateFixture {
protected:
    // Runs no frame, so the label stays empty until the caller does. Call it before StartScene,
    // which uses ui_.
    void BuildHud(double storedMoney) {
        store().SetFloat("Money", storedMoney);
        save_ = &AddSaveSystem();
        engine::Engine::BuildScope scope(engine_);
        engine_.CreateObject("MoneyConverter").AddComponent<MoneyConverter>();
        label_ = &engine_.CreateObject("MoneyText").AddComponent<engine::Label>();
        ui_ = &engine_.CreateObject("UIManager").AddComponent<UIManager>();
        // Wired before the first frame, because the HUD writes the loaded balance to this label
        // when it starts.
        ui_->_moneyText = label_;
    }
    void StartScene() {
        Frames(1);
        ui_->RegisterButtonValidator(this, [this] { ++checks_; });
    }
    // Narrows to float, which is enough for small balances. The late-game test reads the store
    // directly: floats from 2^27 up are 16 apart, and 2^27 + 5000 falls between two of them.
    float Stored() { return store().GetFloat("Money"); }

    SaveSystem* save_ = nullptr;
    engine::Label* label_ = nullptr;
    UIManager* ui_ = nullptr;
    int checks_ = 0;
};

TEST_F(WalletTest, TheSceneStartShowsTheStoredBalance) {
    BuildHud(1500.f);
    EXPECT_EQ(label_->text, "") << "nothing is shown before the scene starts the HUD";

    Frames(1);

    EXPECT_FLOAT_EQ(ui_->money, 1500.f);
    EXPECT_EQ(label_->text, "$1.50K");
    EXPECT_EQ(ui_->validationCount, 1) << "the HUD's start validates the buttons once";
}

TEST_F(WalletTest, EarningsArePersistedShownAndReValidateTheButtons) {
    // 995 + 5 lands exactly on 1000, the smallest amount these tests expect with the K suffix.
    BuildHud(995.f);
    StartScene();

    const float added = ui_->AddMoney(5.f);

    EXPECT_FLOAT_EQ(added, 5.f);
    EXPECT_FLOAT_EQ(ui_->money, 1000.f);
    EXPECT_FLOAT_EQ(Stored(), 1000.f);
    EXPECT_EQ(label_->text, "$1.00K");
    EXPECT_EQ(checks_, 1);
    EXPECT_EQ(ui_->validationCount, 1 + 1);  // the start, then the earning
}

// A float balance rounds a 5-coin earning to 8 above 2^26 and to nothing above 2^27.
class LateGameWalletTest : public WalletTest, public ::testing::WithParamInterface<double> {};

TEST_P(LateGameWalletTest, EveryCoinCounts) {
    const double start = GetParam();
    BuildHud(start);
    StartScene();
    // Many small earnings make a loss per step visible: with a float balance at 2^27, each 5 would
    // round away and the total would not move.
    for (int i = 0; i < 1000; ++i) ui_->AddMoney(5.f);
    // The comparison has to be exact. Floats at 2^40 are 131072 apart, so EXPECT_FLOAT_EQ, which
    // allows 4 such steps, would pass even if all 5000 were lost.
    EXPECT_EQ(ui_->money, start + 5000);
    EXPECT_EQ(store().GetFloat("Money"), start + 5000);
    ui_->SubtractMoney(5.f);
    EXPECT_EQ(ui_->money, start + 4995);
    // The text is the one the label has always shown for the amount.
    EXPECT_EQ(label_->text, MoneyConverter::ToText(static_cast<float>(start + 4995)));
}

INSTANTIATE_TEST_SUITE_P(Balances, LateGameWalletTest,
                         ::testing::Values(134217728.0 /* 2^27 */, 1099511627776.0 /* 2^40 */));

TEST_F(WalletTest, TheCashMultiplierTriplesEarningsAndWhatIsReturned) {
    BuildHud(0.f);
    StartScene();
    ui_->canMultiply = true;

    EXPECT_EQ(ui_->MultiplierResult(), 3);
    // The return value is the amount credited, 5 * 3, not the amount passed in.
    EXPECT_FLOAT_EQ(ui_->AddMoney(5.f), 15.f);
    EXPECT_FLOAT_EQ(ui_->money, 15.f);
    EXPECT_FLOAT_EQ(Stored(), 15.f);

    ui_->canMultiply = false;
    EXPECT_EQ(ui_->MultiplierResult(), 1);
    // The flag counts at the time of the call, so this earning is plain again: 15 + 5 = 20.
    EXPECT_FLOAT_EQ(ui_->AddMoney(5.f), 5.f);
    EXPECT_FLOAT_EQ(ui_->money, 20.f);
}

TEST_F(WalletTest, APurchaseDebitsWithoutAFloor) {
    BuildHud(20.f);
    StartScene();

    // 20 - 25 gives -5: SubtractMoney does not check that the balance covers the price, so that
    // check belongs to the caller.
    ui_->SubtractMoney(25.f);

    EXPECT_FLOAT_EQ(ui_->money, -5.f);
    EXPECT_FLOAT_EQ(Stored(), -5.f);
    EXPECT_EQ(label_->text, "$-5");
    EXPECT_EQ(checks_, 1);
}

TEST_F(WalletTest, AFreePurchaseStillRefreshesTheLabelAndTheButtons) {
    BuildHud(1500.f);
    StartScene();
    // The balance will not change, so only a planted text can show that the label was written
    // again.
    label_->text = "stale";

    ui_->SubtractMoney(0.f);

    EXPECT_FLOAT_EQ(ui_->money, 1500.f);
    EXPECT_FLOAT_EQ(Stored(), 1500.f);
    EXPECT_EQ(label_->text, "$1.50K");
    EXPECT_EQ(checks_, 1);
    EXPECT_EQ(ui_->validationCount, 1 + 1);  // the start, then the free purchase
}

TEST_F(WalletTest, ACashRewardCreditsTheStoredBalanceAndValidatesNothing) {
    BuildHud(100.f);
    StartScene();
    store().SetFloat("Money", 400.f);  // the stored balance is what the reward adds to

    // The HUD still holds 100 here. Crediting that field would give 700, while the stored 400 +
    // 600 gives 1000, which the HUD then takes over.
    ui_->RewardMoney(600.f);

    EXPECT_FLOAT_EQ(Stored(), 1000.f);
    EXPECT_FLOAT_EQ(ui_->money, 1000.f);
    EXPECT_EQ(label_->text, "$1.00K");
    EXPECT_EQ(checks_, 0);
    EXPECT_EQ(ui_->validationCount, 1);  // only the start
}

TEST_F(WalletTest, TheBalanceMatchesTheStoreAfterEveryOperation) {
    BuildHud(10.f);
    StartScene();
    ui_->canMultiply = true;
    // The steps share one wallet, so each starts from the last result: 10 + 7.5 * 3 = 32.5 after
    // earning, then 20.5 after buying.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"earn", [&] { ui_->AddMoney(7.5f); }},     {"buy", [&] { ui_->SubtractMoney(12.f); }},
        {"reward", [&] { ui_->RewardMoney(3.f); }}, {"free", [&] { ui_->SubtractMoney(0.f); }},
        {"reload", [&] { ui_->LoadMoney(); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        // Compared inside the loop, because a later step such as the reload could cover up a
        // mismatch left by an earlier one.
        EXPECT_FLOAT_EQ(ui_->money, Stored()) << "after " << name;
        EXPECT_FLOAT_EQ(save_->Money, Stored()) << "after " << name;
    }
}

TEST_F(WalletTest, NonFiniteAmountsAreRefusedAndLeaveTheSaveIntact) {
    BuildHud(50.f);
    StartScene();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // A NaN that got into the balance would stay, since any sum with NaN is NaN. A refused earning
    // reports 0 credited.
    EXPECT_FLOAT_EQ(ui_->AddMoney(nan), 0.f);
    ui_->SubtractMoney(std::numeric_limits<float>::infinity());
    ui_->RewardMoney(nan);

    EXPECT_FLOAT_EQ(ui_->money, 50.f);
    EXPECT_FLOAT_EQ(Stored(), 50.f);
    // One line for each of the three refused calls, and no other logging.
    EXPECT_EQ(log_.Lines().size(), 3u);
}

TEST_F(WalletTest, ValidatorsRunInRegistrationOrderUntilTheyUnregister) {
    BuildHud(0.f);
    Frames(1);
    std::vector<std::string> runs;
    // Only the addresses matter: they identify the owner when registering and unregistering, and
    // the values are not read.
    int car = 0, merge = 0, station = 0;
    ui_->RegisterButtonValidator(&car, [&] { runs.push_back("car"); });
    ui_->RegisterButtonValidator(&merge, [&] { runs.push_back("merge"); });
    ui_->RegisterButtonValidator(&station, [&] { runs.push_back("station"); });

    ui_->CheckAllButtonValidations();
    ui_->UnregisterButtonValidator(&merge);
    ui_->CheckAllButtonValidations();

    EXPECT_EQ(runs, (std::vector<std::string>{"car", "merge", "station", "car", "station"}));
    // Counts passes, not validators: the first check runs three callbacks and adds 1.
    EXPECT_EQ(ui_->validationCount, 1 + 2);  // the start, then the two checks
}

TEST_F(WalletTest, WithoutAConverterTheLabelIsStillWritten) {
    BuildHud(0.f);
    // Removed before the first frame, so the HUD starts without a converter and must still format
    // 1500 the same way.
    engine_.DestroyImmediate(*engine_.Find("MoneyConverter"));
    StartScene();

    ui_->AddMoney(1500.f);

    EXPECT_EQ(label_->text, "$1.50K");
}

TEST_F(WalletTest, ALaterHudRemovesItself) {
    BuildHud(0.f);
    // A Ref tests false once its object is destroyed, which lets the test ask about the copy
    // afterwards.
    engine::Ref<UIManager> copy;
    {
        engine::Engine::BuildScope scope(engine_);
        copy = &engine_.CreateObject("UIManager").AddComponent<UIManager>();
    }
    Frames(1);

    EXPECT_FALSE(copy);
    EXPECT_EQ(UIManager::Instance, ui_);
}

}  // namespace
