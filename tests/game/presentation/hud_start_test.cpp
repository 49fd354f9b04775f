/*
 * Checks what the player sees and hears when the full game scene starts from a given saved state.
 * Each test builds a GameSceneFixture, with or without a function that fills the key-value store,
 * and then reads the live managers through their static instances. The later tests also press
 * buttons and look at what was muted, saved or covered.
 */
#include <gtest/gtest.h>

#include "game/presentation/AudioManager.h"
#include "game/presentation/SettingsPanel.h"
#include "game/state/UIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "tests/game/traffic/GameSceneFixture.h"

namespace {

// Returns a function that captures nothing and only writes to the store it is handed, so each test
// can ask for its own copy.
GameSceneFixture::Seed TutorialDone() {
    return [](engine::KeyValueStore& store) {
        store.SetInt("isOnBoardingPlayed", 1);
        store.SetInt("onBoardingStep", 4);
    };
}

TEST(HudStart, AfterTheTutorialTheTapBarIsAtItsPlaceFromTheFirstFrame) {
    GameSceneFixture game(TutorialDone());
    UIManager* ui = UIManager::Instance;
    ASSERT_TRUE(ui && ui->TapTapProgressBar && ui->point);
    const engine::GameObject& bar = ui->TapTapProgressBar->gameObject();
    EXPECT_TRUE(bar.activeInHierarchy());
    // The test runs no frames of its own before reading the position, so a bar still sliding into
    // place would fail here.
    const glm::vec3 at = bar.transform().position(), place = ui->point->position();
    EXPECT_FLOAT_EQ(at.x, place.x);
    EXPECT_FLOAT_EQ(at.y, place.y);
}

TEST(HudStart, DuringTheTutorialTheTapBarIsHiddenUntilTheTapStep) {
    GameSceneFixture game;
    ASSERT_TRUE(UIManager::Instance && UIManager::Instance->TapTapProgressBar);
    EXPECT_FALSE(UIManager::Instance->TapTapProgressBar->gameObject().activeInHierarchy());
}

TEST(HudStart, TheBackdropIsClearAndTheAdvertButtonsFollowTheSavedKeys) {
    // The two advert keys hold the text "true", not a number. Nothing is stored for fever mode,
    // and that is the case the last check covers.
    GameSceneFixture game([](engine::KeyValueStore& store) {
        store.SetInt("isOnBoardingPlayed", 1);
        store.SetString("isCashMultiplierAvailable", "true");
        store.SetString("isRewardActive", "true");
    });
    UIManager* ui = UIManager::Instance;
    ASSERT_TRUE(ui && ui->popupBg);
    EXPECT_FLOAT_EQ(ui->popupBg->color.w, 0.f);
    EXPECT_TRUE(ui->cashMultiplierButton->gameObject().activeInHierarchy());
    EXPECT_TRUE(ui->cashRewardButton->gameObject().activeInHierarchy());
    EXPECT_FALSE(ui->feverModeButton->gameObject().activeInHierarchy())
        << "no fever has been had yet";
}

TEST(SettingsPanel, TheSwitchesMuteAtOnceAndAreSavedForTheNextStart) {
    GameSceneFixture game;
    auto* settings = game.engine.FindObjectOfType<SettingsPanel>();
    ASSERT_TRUE(settings && AudioManager::Instance);
    settings->openButton->Press();
    ASSERT_TRUE(settings->panel->activeSelf());

    settings->musicButton->Press();
    EXPECT_TRUE(AudioManager::Instance->BGSource->mute);
    EXPECT_FALSE(AudioManager::Instance->SFXSource->mute);
    // The fallback is the opposite of the expected value, so a key that was never written fails
    // the check. The later read of the same key turns the fallback round for the same reason.
    EXPECT_EQ(game.engine.store().GetInt("music", 1), 0);
    settings->soundButton->Press();
    EXPECT_TRUE(AudioManager::Instance->SFXSource->mute);
    EXPECT_EQ(game.engine.store().GetInt("sfx", 1), 0);

    settings->musicButton->Press();
    EXPECT_FALSE(AudioManager::Instance->BGSource->mute);
    EXPECT_EQ(game.engine.store().GetInt("music", 0), 1);

    // By now music was pressed twice and sound once, so the saved pair is on and off. The
    // differing values would reveal swapped keys after the reload. The panel is looked up again
    // because the old pointer belongs to the scene that was left.
    game.engine.LoadScene(1);
    game.Run(0.1f);
    auto* again = game.engine.FindObjectOfType<SettingsPanel>(true);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->musicOn());
    EXPECT_FALSE(again->soundOn());
    EXPECT_TRUE(AudioManager::Instance->SFXSource->mute);
}

}  // namespace

namespace {

TEST(PopupBackdrop, WhileDimmedItTakesThePressesMeantForTheButtonsBehindIt) {
    GameSceneFixture game(TutorialDone());
    UIManager* ui = UIManager::Instance;
    engine::Button* road = game.engine.ui().FindButton("AddRoad");
    ASSERT_TRUE(ui && road);
    const engine::Rect r = engine::ScreenRectOf(road->gameObject());
    // The middle of the button's screen rectangle, used as the press position for all three
    // lookups.
    const glm::vec2 centre{r.x + 0.5f * r.width, r.y + 0.5f * r.height};
    ASSERT_EQ(game.engine.ui().ButtonAt(centre), road) << "the clear backdrop lets presses through";

    ui->ShowPopupParent();
    // The lookup must give no button at all while the popup is up, not merely a different one.
    EXPECT_EQ(game.engine.ui().ButtonAt(centre), nullptr);
    ui->HidePopupParent();
    EXPECT_EQ(game.engine.ui().ButtonAt(centre), road);
}

}  // namespace
