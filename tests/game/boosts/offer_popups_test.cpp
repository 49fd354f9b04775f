/*
 * Plays the HUD's three boost offers through their whole life with GoogleTest: shown, claimed or
 * declined, closed into an advert button, and paid out. A test opens a popup, presses one of its
 * buttons, ends the video by hand if there is one, then moves the scene's time forward and reads
 * popup, backdrop, button, store and log. The steps passed to Advance add up within a test, and
 * many checks sit just before and just after a moment on that timeline, so changing one step
 * shifts the later ones. Popup::FevermodeClaim and UIManager::buttonAnimated are static events, so
 * listener counts and clean removal matter as much as what is visible.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/game/boosts/PopupFixture.h"

namespace {

using loopway::testing::AdButton;
using loopway::testing::HudScene;
using loopway::testing::Placement;
using PopupType = Enums::PopupType;

// About 0.604, the backdrop's alpha while a popup is open. It is written as a fraction of 255 so
// that the float comparisons match an alpha stored in 8-bit steps.
constexpr float kDimmed = 154.f / 255.f;
// The loops and the AfterTheVideo suite both run over this list, so a boost left out of it goes
// untested there without any failure.
constexpr AdButton kAllBoosts[] = {AdButton::FeverModeButton, AdButton::CashMultiplierButton,
                                   AdButton::RewardCashButton};

// The cast works only while both enums give a boost the same number. Renumbering one of them would
// make the tests open the wrong popup.
PopupType PopupOf(AdButton type) {
    return static_cast<PopupType>(static_cast<int>(type));
}

// The result also becomes part of a GoogleTest test name, which allows only letters, digits and
// underscores and must be unique within the suite. The "?" fallback would be rejected there, so a
// boost added to kAllBoosts needs its own case.
std::string NameOf(AdButton type) {
    switch (type) {
        case AdButton::FeverModeButton:
            return "fever";
        case AdButton::CashMultiplierButton:
            return "multiplier";
        case AdButton::RewardCashButton:
            return "reward";
    }
    return "?";
}

// Counts the answers of the fever popup for as long as it lives.
struct FeverAnswers {
    int count = 0;
    FeverAnswers() {
        // The object's address is the key of the subscription and is also captured by the lambda.
        // The destructor must remove the same key, or a later answer would write to a counter that
        // no longer exists.
        Popup::FevermodeClaim.Add(this, [this] { ++count; });
    }
    ~FeverAnswers() { Popup::FevermodeClaim.Remove(this); }
    // Copying is ruled out because the lambda keeps counting into the original: a copy would hold
    // a frozen count and would remove a key it never added.
    FeverAnswers(const FeverAnswers&) = delete;
    FeverAnswers& operator=(const FeverAnswers&) = delete;
};

class OfferPopupTest : public ::testing::Test, public HudScene {
protected:
    void SetUp() override { Build(); }

    // Shows the popup and lets it grow to full size.
    void Open(AdButton type) {
        ui->ShowPopup(PopupOf(type));
        Advance(0.5f);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test
        // carries on and may report follow-up failures. The first message is the one to read.
        ASSERT_TRUE(Shown(type));
        ASSERT_FLOAT_EQ(Of(type).popup->transform().localScale().x, 1.f);
    }
    float ScaleOf(AdButton type) { return Of(type).popup->transform().localScale().x; }
};

TEST_F(OfferPopupTest, ClaimOnTheFeverPopupAnswersAtOnceBeforeAnyVideoHasPlayed) {
    Open(AdButton::FeverModeButton);
    FeverAnswers answers;

    // The counter was created after the popup opened, so the single answer expected below can only
    // come from this press.
    ASSERT_TRUE(Of(AdButton::FeverModeButton).claim->Press());

    EXPECT_EQ(ads.videos, std::vector{Placement::SpeedBoost});
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(log_.Count("Cash Reward activate panel"), 1) << "the HUD schedules the reward popup";
    EXPECT_TRUE(Shown(AdButton::FeverModeButton)) << "the popup waits for the video";
}

TEST_F(OfferPopupTest, NoThanksOnTheFeverPopupAnswersOnlyWhenItsCloseEnds) {
    Open(AdButton::FeverModeButton);
    FeverAnswers answers;
    const HudScene::Boost& fever = Of(AdButton::FeverModeButton);

    fever.noThanks->Press();
    // The close shrinks the popup for 0.5 s. The checks at 0.45 s and at 0.45 + 0.15 = 0.6 s
    // enclose its end, which proves that the answer comes with the end and not with the press.
    Advance(0.45f);

    EXPECT_EQ(answers.count, 0);
    EXPECT_TRUE(Shown(AdButton::FeverModeButton));
    EXPECT_FALSE(fever.adButton->gameObject().activeSelf()) << "the button flies in at 0.5 s";
    EXPECT_FLOAT_EQ(BackdropAlpha(), kDimmed);

    Advance(0.15f);

    EXPECT_EQ(answers.count, 1);
    EXPECT_FALSE(Shown(AdButton::FeverModeButton));
    EXPECT_EQ(BackdropAlpha(), 0.f);
    EXPECT_TRUE(fever.adButton->gameObject().activeSelf());
    EXPECT_EQ(fever.sparkle->playCount(), 1);
    // The popup is inactive by now, but its transform still holds the place where the close left
    // it, which is the advert button's.
    const glm::vec3 at = fever.popup->transform().position();
    EXPECT_NEAR(at.x, PlaceOf(AdButton::FeverModeButton).x, 1e-3f);
    EXPECT_NEAR(at.y, PlaceOf(AdButton::FeverModeButton).y, 1e-3f);
    EXPECT_TRUE(ads.videos.empty());

    Advance(0.5f);
    EXPECT_FLOAT_EQ(ScaleOf(AdButton::FeverModeButton), 0.f) << "it vanishes while inactive";
    EXPECT_FLOAT_EQ(fever.adButton->transform().localScale().x, 1.f);
    EXPECT_EQ(answers.count, 1);
}

TEST_F(OfferPopupTest, AnsweringTheFeverPopupBringsTheRewardPopupTwentySecondsLater) {
    Open(AdButton::FeverModeButton);
    Of(AdButton::FeverModeButton).noThanks->Press();
    Advance(0.6f);
    ASSERT_EQ(log_.Count("Cash Reward activate panel"), 1);

    // The answer falls between 0.45 s and 0.6 s after the press. At 0.6 + 19 = 19.6 s fewer than
    // 20 s have passed since then, and at 20.6 s at least 20 s have.
    Advance(19.f);
    EXPECT_FALSE(Shown(AdButton::RewardCashButton));
    EXPECT_EQ(BackdropAlpha(), 0.f);

    Advance(1.f);
    EXPECT_TRUE(Shown(AdButton::RewardCashButton));
    EXPECT_EQ(log_.Count("Cash Reward activate panel after wait"), 1);
    EXPECT_EQ(log_.Count("enable reward pop up"), 1);
    EXPECT_FLOAT_EQ(BackdropAlpha(), kDimmed);
}

class AfterTheVideo : public OfferPopupTest, public ::testing::WithParamInterface<AdButton> {};

TEST_P(AfterTheVideo, ThePopupStaysUpUntilItsButtonHasFlownInThenCloses) {
    const AdButton type = GetParam();
    Open(type);
    FeverAnswers answers;
    Of(type).claim->Press();
    // The fever popup has already answered once at the press and the other two not at all.
    // Comparing with this baseline lets one test body serve all three.
    const int answersAtPress = answers.count;
    Advance(1.f);
    // Pacing time must have built up before the video ends, or the reset to zero checked next
    // would pass without anything having been reset.
    ASSERT_GT(loader->currentTime, 0.5f);

    ads.FinishVideo();
    EXPECT_EQ(loader->currentTime, 0.f) << "the video restarts the interstitial pacing";
    // One listener is now waiting for the fly-in. It has to be gone once the popup has closed, as
    // the last count in this test checks.
    EXPECT_EQ(UIManager::buttonAnimated.Count(), 1u);

    Advance(0.45f);
    EXPECT_FALSE(Of(type).adButton->gameObject().activeSelf());
    EXPECT_LT(ScaleOf(type), 0.75f);

    Advance(0.15f);
    EXPECT_TRUE(Of(type).adButton->gameObject().activeSelf()) << "the fly-in has begun";
    EXPECT_TRUE(Shown(type)) << "still waiting for the fly-in";
    EXPECT_FLOAT_EQ(BackdropAlpha(), kDimmed);

    // This brings the total to 0.45 + 0.15 + 0.5 = 1.1 s after the video, past both the shrinking
    // and the fly-in that follows it.
    Advance(0.5f);
    EXPECT_FALSE(Shown(type));
    EXPECT_EQ(BackdropAlpha(), 0.f);
    EXPECT_EQ(UIManager::buttonAnimated.Count(), 0u);
    EXPECT_EQ(answers.count, answersAtPress) << "the close after a video answers nothing";
    EXPECT_EQ(ads.videos.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryBoost, AfterTheVideo, ::testing::ValuesIn(kAllBoosts),
                         [](const auto& info) { return NameOf(info.param); });

// One row of the multiplier test: the flags set while the popup is closing, and whether the boost
// starts on landing. In the rows below, starts is true only when both flags are false.
struct MultiplierCase {
    const char* name;
    bool feverRunning;
    bool multiplierRunning;
    bool starts;
};
// GoogleTest finds this overload through the namespace of MultiplierCase, so it has to stay beside
// the type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const MultiplierCase& c, std::ostream* os) {
    *os << c.name;
}

class MultiplierClaim : public OfferPopupTest,
                        public ::testing::WithParamInterface<MultiplierCase> {};

// The video is watched either way: a boost already running makes the
// multiplier wait for its end instead of dropping what the player watched for.
TEST_P(MultiplierClaim, StartsAfterTheFlyInOnceNoOtherBoostRuns) {
    const MultiplierCase& c = GetParam();
    Open(AdButton::CashMultiplierButton);
    Of(AdButton::CashMultiplierButton).claim->Press();
    ASSERT_EQ(ads.videos, std::vector{Placement::CashBoost});
    ads.FinishVideo();
    // The running boost's own timer is not part of this scene, only its flag.
    ui->isSpeedBoostActive = c.feverRunning;
    ui->isCashMultiplierActive = c.multiplierRunning;

    // The fly-in ends between 0.8 s and 0.8 + 0.3 = 1.1 s after the video, so the two checks show
    // that the grant is tied to the landing.
    Advance(0.8f);
    EXPECT_FALSE(ui->canMultiply) << "nothing before the fly-in completes";

    Advance(0.3f);
    EXPECT_EQ(ui->canMultiply, c.starts);
    EXPECT_EQ(ui->queuedBoosts(), c.starts ? 0 : 1);
    EXPECT_FALSE(Shown(AdButton::CashMultiplierButton)) << "the popup closes either way";
    EXPECT_EQ(BackdropAlpha(), 0.f);

    ui->isSpeedBoostActive = false;  // the running boost ends
    // If the multiplier started on landing, its flag must stay set, since it is the boost now
    // running. In the other two rows the flag is cleared, so nothing blocks the queued boost and
    // the next 0.1 s must start it.
    ui->isCashMultiplierActive = c.starts;
    Advance(0.1f);
    EXPECT_TRUE(ui->canMultiply);
    EXPECT_TRUE(ui->isCashMultiplierActive);
    EXPECT_EQ(ui->queuedBoosts(), 0);
}

INSTANTIATE_TEST_SUITE_P(Boosts, MultiplierClaim,
                         ::testing::Values(MultiplierCase{"NothingRunning", false, false, true},
                                           MultiplierCase{"FeverRunning", true, false, false},
                                           MultiplierCase{"MultiplierRunning", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfferPopupTest, TheRewardClaimStoresTheClaimAndCreditsTheSumOnceTheButtonHasFlownIn) {
    Open(AdButton::RewardCashButton);
    // With 1000 in the store and a reward of 500, the plain sum is 1500. If the multiplier
    // applied, it would be 1000 + 3 * 500 = 2500, so the checks below tell the two apart.
    ui->canMultiply = true;  // the reward is never tripled

    Of(AdButton::RewardCashButton).claim->Press();
    ASSERT_EQ(ads.videos, std::vector{Placement::CashReward});
    ads.FinishVideo();
    Advance(0.8f);

    // At 0.8 s the button is still flying in, so neither the claim nor the money may have reached
    // the store yet.
    EXPECT_FALSE(store().HasKey("isRewardActive"));
    EXPECT_FLOAT_EQ(StoredMoney(), 1000.f);

    Advance(0.3f);

    EXPECT_EQ(store().GetString("isRewardActive"), "true");
    EXPECT_FLOAT_EQ(StoredMoney(), 1500.f);
    EXPECT_FLOAT_EQ(ui->money, 1500.f);
    EXPECT_EQ(ui->_moneyText->text, "$1.50K");
    EXPECT_EQ(log_.Count("claim button clicked"), 1);
    EXPECT_TRUE(Of(AdButton::RewardCashButton).adButton->gameObject().activeSelf());
    EXPECT_FALSE(Shown(AdButton::RewardCashButton));
}

TEST_F(OfferPopupTest, NoThanksOnTheRewardPopupShowsTheButtonForThisSceneOnly) {
    Open(AdButton::RewardCashButton);
    engine::Button* button = Of(AdButton::RewardCashButton).adButton;

    Of(AdButton::RewardCashButton).noThanks->Press();
    Advance(1.1f);

    EXPECT_TRUE(button->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(button->transform().localScale().x, 1.f);
    EXPECT_TRUE(ads.videos.empty());
    EXPECT_FALSE(store().HasKey("isRewardActive"));
    EXPECT_FLOAT_EQ(StoredMoney(), 1000.f);

    // Declining wrote no isRewardActive key, so this check finds no stored claim and hides the
    // button again.
    ui->CheckRewardAvailability();  // as the next scene start does
    EXPECT_FALSE(button->gameObject().activeSelf());
}

// A failed display pays like a watched video; another button landing first
// (one flying in at the scene start, or a declined offer's) used to close
// the waiting popup without its grant.
TEST_F(OfferPopupTest, AFlyInOfAnotherButtonLeavesAWaitingPopupWaitingForItsOwn) {
    Open(AdButton::RewardCashButton);
    Of(AdButton::RewardCashButton).claim->Press();
    ads.FinishVideo();
    // Lands at 0.4 s, before the popup's own flight ends at 0.5 s.
    ui->AnimateInTheAdButton(AdButton::CashMultiplierButton);
    Advance(0.45f);

    EXPECT_TRUE(Shown(AdButton::RewardCashButton));
    EXPECT_FLOAT_EQ(BackdropAlpha(), kDimmed);
    // The popup's own listener must survive the other button's landing. A count of 0 here would
    // mean that it had taken the event as its own.
    EXPECT_EQ(UIManager::buttonAnimated.Count(), 1u);
    EXPECT_FLOAT_EQ(StoredMoney(), 1000.f);

    // The total is now 0.45 + 0.5 = 0.95 s, enough for the popup to shrink and for its own button
    // to land after that.
    Advance(0.5f);  // its own button has flown in
    EXPECT_FALSE(Shown(AdButton::RewardCashButton));
    EXPECT_EQ(BackdropAlpha(), 0.f);
    EXPECT_EQ(store().GetString("isRewardActive", ""), "true");
    EXPECT_FLOAT_EQ(StoredMoney(), 1500.f);
    EXPECT_EQ(log_.Count("claim button clicked"), 1);
    Advance(1.f);
    EXPECT_FLOAT_EQ(StoredMoney(), 1500.f) << "paid once";
}

TEST_F(OfferPopupTest, APopupHiddenWhileItWaitsGrantsNothingLater) {
    Open(AdButton::RewardCashButton);
    Of(AdButton::RewardCashButton).claim->Press();
    ads.FinishVideo();
    Advance(0.2f);

    // Deactivating the popup in the middle of its close must withdraw its listener at once, which
    // is why the count is read before time moves on. The 1.5 s that follow would be enough for a
    // normal close to pay.
    Of(AdButton::RewardCashButton).popup->gameObject().SetActive(false);
    EXPECT_EQ(UIManager::buttonAnimated.Count(), 0u);
    Advance(1.5f);

    EXPECT_FALSE(store().HasKey("isRewardActive"));
    EXPECT_FLOAT_EQ(StoredMoney(), 1000.f);
}

TEST_F(OfferPopupTest, WithoutAVideoEveryPopupStaysOpenAndCanStillBeDeclined) {
    // The ad service still records a request it cannot serve, which is why three videos are
    // counted at the end although none was played.
    ads.available = false;
    for (AdButton type : kAllBoosts) {
        SCOPED_TRACE(NameOf(type));
        Open(type);
        Of(type).claim->Press();
        Advance(2.f);

        EXPECT_TRUE(Shown(type));
        EXPECT_FLOAT_EQ(ScaleOf(type), 1.f);
        EXPECT_FLOAT_EQ(BackdropAlpha(), kDimmed);
        EXPECT_EQ(UIManager::buttonAnimated.Count(), 0u);

        Of(type).noThanks->Press();
        Advance(0.6f);
        EXPECT_FALSE(Shown(type));
    }
    EXPECT_EQ(ads.videos.size(), 3u);
    EXPECT_FALSE(ui->canMultiply);
    EXPECT_FALSE(store().HasKey("isRewardActive"));
}

TEST_F(OfferPopupTest, APopupShownThreeTimesAnswersEachPressOnce) {
    FeverAnswers answers;
    // Two full rounds of show and decline come before the third show. If each show added another
    // binding to the buttons, one press would then be answered several times.
    for (int shown = 1; shown <= 2; ++shown) {
        Open(AdButton::FeverModeButton);
        Of(AdButton::FeverModeButton).noThanks->Press();
        Advance(0.6f);
        ASSERT_EQ(answers.count, shown);
    }
    Open(AdButton::FeverModeButton);

    Of(AdButton::FeverModeButton).claim->Press();
    EXPECT_EQ(ads.videos.size(), 1u);
    // Two declines and this claim make 3. The popup is still open because its video has not ended,
    // so the decline below can bring the total to 4.
    EXPECT_EQ(answers.count, 3);

    const int flyInsBefore = log_.Count("button animated");
    Of(AdButton::FeverModeButton).noThanks->Press();
    Advance(1.f);
    EXPECT_EQ(answers.count, 4);
    EXPECT_EQ(log_.Count("button animated"), flyInsBefore + 1);
}

TEST_F(OfferPopupTest, AVideoThatEndsAfterThePopupIsGoneDoesNothing) {
    Open(AdButton::RewardCashButton);
    Of(AdButton::RewardCashButton).claim->Press();
    // The popup goes while its video is still running, so the end of the video reaches a callback
    // whose popup no longer exists. No listener, button or payment may come of it.
    engine_.Destroy(Of(AdButton::RewardCashButton).popup->gameObject());
    Advance(0.1f);

    ads.FinishVideo();
    Advance(1.5f);

    EXPECT_EQ(UIManager::buttonAnimated.Count(), 0u);
    EXPECT_FALSE(Of(AdButton::RewardCashButton).adButton->gameObject().activeSelf());
    EXPECT_FALSE(store().HasKey("isRewardActive"));
    EXPECT_FLOAT_EQ(StoredMoney(), 1000.f);
}

TEST_F(OfferPopupTest, ShowPopupOfAnUnknownTypeOnlyDimsTheBackdrop) {
    // The number 7 matches none of the three boosts, so no popup is found to show, yet the
    // backdrop is still dimmed.
    ui->ShowPopup(static_cast<PopupType>(7));
    Advance(0.5f);

    EXPECT_FLOAT_EQ(BackdropAlpha(), kDimmed);
    for (AdButton type : kAllBoosts) EXPECT_FALSE(Shown(type)) << NameOf(type);
    EXPECT_EQ(log_.Count("enable reward pop up"), 0);
}

TEST_F(OfferPopupTest, TheBackdropOnlyEverChangesItsAlpha) {
    for (AdButton type : kAllBoosts) {
        SCOPED_TRACE(NameOf(type));
        Open(type);
        // The conversion to vec3 drops the alpha, so this compares only the colour and leaves the
        // dimming to the next check.
        EXPECT_EQ(glm::vec3(backdrop->color), glm::vec3(kBackdropColour));
        EXPECT_FLOAT_EQ(BackdropAlpha(), kDimmed);

        Of(type).noThanks->Press();
        Advance(0.6f);
        EXPECT_EQ(glm::vec3(backdrop->color), glm::vec3(kBackdropColour));
        EXPECT_EQ(BackdropAlpha(), 0.f);
    }
}

TEST_F(OfferPopupTest, AMissingButtonIsLoggedAndThePopupStillCloses) {
    Popup* popup = Of(AdButton::CashMultiplierButton).popup;
    // Only the references held by the popup and the UI manager are cleared. The fixture keeps its
    // own pointer to the Claim button, so the test can still press it and show that nothing is
    // bound.
    popup->ClaimButton = nullptr;
    popup->targetButton = nullptr;
    ui->cashMultiplierButton = nullptr;
    Open(AdButton::CashMultiplierButton);
    Of(AdButton::CashMultiplierButton).claim->Press();
    EXPECT_TRUE(ads.videos.empty()) << "nothing is bound to a button the popup does not know";
    EXPECT_EQ(log_.Count("Popup: no Claim button to bind"), 1);

    popup->HidePopupAfterAd();  // as after a video claimed some other way
    // With a button the grant is still outstanding 0.8 s after the video. Here 0.7 s is enough,
    // because there is no fly-in to wait for.
    Advance(0.7f);

    EXPECT_FALSE(Shown(AdButton::CashMultiplierButton));
    EXPECT_EQ(BackdropAlpha(), 0.f);
    EXPECT_TRUE(ui->canMultiply) << "the watched video still pays off";
}

TEST_F(OfferPopupTest, APopupShownWhileAnotherIsOpenComesOnTop) {
    Open(AdButton::CashMultiplierButton);
    Open(AdButton::FeverModeButton);
    // Only the order of the two indices matters, not their values, so other children of the same
    // parent do not disturb the test.
    const auto index = [&](AdButton type) { return Of(type).popup->transform().GetSiblingIndex(); };
    EXPECT_GT(index(AdButton::FeverModeButton), index(AdButton::CashMultiplierButton));
    // The popup is already open here, so showing it a second time must still move it above the
    // other one.
    Open(AdButton::CashMultiplierButton);
    EXPECT_GT(index(AdButton::CashMultiplierButton), index(AdButton::FeverModeButton));
}

TEST_F(OfferPopupTest, ClosingOnePopupKeepsTheBackdropWhileAnotherIsStillOpen) {
    Open(AdButton::CashMultiplierButton);
    Open(AdButton::FeverModeButton);
    Of(AdButton::FeverModeButton).noThanks->Press();
    Advance(0.7f);
    ASSERT_FALSE(Shown(AdButton::FeverModeButton));
    // The bound lies between 0 and the full dimming of about 0.604. It tells a dimmed backdrop
    // from a cleared one without fixing the exact alpha.
    EXPECT_GT(BackdropAlpha(), 0.5f) << "the x3 offer is still open";
    Of(AdButton::CashMultiplierButton).noThanks->Press();
    Advance(0.7f);
    EXPECT_EQ(BackdropAlpha(), 0.f);
}

// However its last close ended, a popup shown again grows whole in its own place, not at
// the advert button it last flew to (half off the screen's edge).
TEST_F(OfferPopupTest, APopupShownAgainIsCentredAndWholeEveryTime) {
    // The close is a plain function pointer, so its lambdas cannot capture anything and receive
    // the running test as an argument instead.
    struct Case {
        const char* close;
        void (*run)(OfferPopupTest&, AdButton);
        // Seconds from the press to the next show. At 0.55 s the popup is already inactive but
        // still losing its scale, so the new show has to overrule that. A close after a video
        // needs 1.5 s because the fly-in comes on top.
        float showAgainAfter;
    };
    const Case cases[] = {
        {"declined", [](OfferPopupTest& t, AdButton b) { t.Of(b).noThanks->Press(); }, 1.f},
        {"declined, shown again while it vanishes",
         [](OfferPopupTest& t, AdButton b) { t.Of(b).noThanks->Press(); }, 0.55f},
        {"claimed with a video",
         [](OfferPopupTest& t, AdButton b) {
             t.Of(b).claim->Press();
             t.ads.FinishVideo();
         },
         1.5f},
    };
    for (AdButton type : kAllBoosts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(NameOf(type) + ", " + c.close);
            Open(type);
            c.run(*this, type);
            Advance(c.showAgainAfter);
            ASSERT_FALSE(Shown(type));
            // The first round shows the popup after the close under test, the second after an
            // ordinary decline, so a place or scale spoiled by either one is noticed.
            for (int show = 0; show < 2; ++show) {
                ui->ShowPopup(PopupOf(type));
                Advance(0.5f);
                const glm::vec3 at = Of(type).popup->transform().position();
                EXPECT_NEAR(at.x, kPopupPlace.x, 1e-3f);
                EXPECT_NEAR(at.y, kPopupPlace.y, 1e-3f);
                EXPECT_FLOAT_EQ(ScaleOf(type), 1.f);
                if (show == 0) {
                    Of(type).noThanks->Press();
                    Advance(1.f);
                }
            }
            // Leaves the popup closed for the next case, which begins by opening it again.
            Of(type).noThanks->Press();
            Advance(1.f);
        }
    }
}

TEST_F(OfferPopupTest, ASecondPressOfNoThanksDoesNotRunTheCloseAgain) {
    for (AdButton type : kAllBoosts) {
        SCOPED_TRACE(NameOf(type));
        FeverAnswers answers;
        Open(type);
        // The log and the sparkle count run on across the loop, so they are compared with their
        // values before the press. The answer counter is new in each round and starts at 0.
        const int flyIns = log_.Count("button animated");
        const int sparkles = Of(type).sparkle->playCount();
        Of(type).noThanks->Press();
        Advance(0.1f);
        Of(type).noThanks->Press();
        Advance(0.45f);
        // The presses come at 0 s, 0.1 s and 0.55 s: at the start of the close, while the popup
        // shrinks, and after it has become inactive. Together they may cause just one fly-in, one
        // sparkle and, for fever, one answer.
        Of(type).noThanks->Press();  // while it vanishes
        Advance(1.f);
        EXPECT_EQ(log_.Count("button animated"), flyIns + 1);
        EXPECT_EQ(Of(type).sparkle->playCount(), sparkles + 1);
        EXPECT_EQ(answers.count, type == AdButton::FeverModeButton ? 1 : 0);
        EXPECT_FALSE(Shown(type));
    }
}

TEST_F(OfferPopupTest, NoThanksAfterTheVideoLeavesTheGrantToComeAndClaimPlaysNoSecondVideo) {
    Open(AdButton::RewardCashButton);
    const HudScene::Boost& reward = Of(AdButton::RewardCashButton);
    reward.claim->Press();
    ads.FinishVideo();
    Advance(0.2f);  // shrinking towards its button
    // Both buttons are pressed while the close after the video is under way. No thanks must not
    // cancel the pending grant, and Claim must not start another video or a second payment.
    reward.noThanks->Press();
    reward.claim->Press();
    Advance(1.5f);
    EXPECT_EQ(ads.videos.size(), 1u) << "no second video during the close";
    EXPECT_EQ(store().GetString("isRewardActive"), "true");
    EXPECT_FLOAT_EQ(StoredMoney(), 1500.f) << "the watched video paid, once";
    EXPECT_EQ(log_.Count("claim button clicked"), 1);
}

// Every answer of the fever popup asks for the cash reward offer: each Claim press
// (without a video the popup stays open) and then No thanks.
TEST_F(OfferPopupTest, OneCashRewardOfferASceneHoweverOftenTheFeverPopupIsAnswered) {
    ads.available = false;
    Open(AdButton::FeverModeButton);
    for (int i = 0; i < 3; ++i) {
        Of(AdButton::FeverModeButton).claim->Press();
        // The claims are answered at 0 s, 3 s and 6 s, and the decline is pressed at 9 s. After
        // the 12 s below the clock stands at 21 s: late enough for an offer due 20 s after the
        // first answer, too early if a later answer had restarted the wait.
        Advance(3.f);
    }
    Of(AdButton::FeverModeButton).noThanks->Press();
    Advance(12.f);
    ASSERT_TRUE(Shown(AdButton::RewardCashButton)) << "20 s after the first answer";
    Of(AdButton::RewardCashButton).noThanks->Press();
    // Offers scheduled by the later answers would be due at about 23 s, 26 s and 29.5 s. Waiting
    // until 61 s covers them all, so a second offer would show up in the log counts.
    Advance(40.f);
    EXPECT_FALSE(Shown(AdButton::RewardCashButton)) << "declined, it stays away";
    EXPECT_EQ(log_.Count("enable reward pop up"), 1);
    EXPECT_EQ(log_.Count("Cash Reward activate panel"), 1);
}

}  // namespace
