/*
 * Builds one complete HUD by hand, keeps pointers to its pieces, and moves it on in fixed frames.
 * The per-boost pieces lie in an array indexed by the advert button type, so Of gives a test the
 * button, popup and claim buttons that belong together. Build must run first: it seeds the store,
 * creates and links the objects, attaches the video answers and ticks once. After that a test acts
 * on the pieces, calls Advance, and reads the popup state, backdrop alpha, labels or money.
 */
#pragma once
// A HUD for the offer popups and the cash reward: the wallet, the three
// advert buttons with their sparkles, the three popups over one backdrop, the
// interstitial pacing, the reward sum with its labels and the drone. Videos
// are answered by the test (see Adverts).
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/Enums.h"
#include "game/boosts/AwardCoins.h"
#include "game/boosts/InterstitialLoader.h"
#include "game/boosts/ParticleButton.h"
#include "game/boosts/Popup.h"
#include "game/state/MoneyConverter.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include "tests/game/boosts/RewardedVideos.h"

namespace loopway::testing {

using Placement = ZorbelSdkManager::RewardedPlacementName;
using AdButton = Enums::AdButtonType;

using Adverts = RewardedVideos;

// What a test can vary before the scene starts. The two maps go into the store as they are, while
// money and coins are set directly on the components.
struct HudGiven {
    float money = 1000;
    float coins = 500;
    std::map<std::string, std::string> strings;  // stored before the scene starts
    std::map<std::string, int> ints;
    bool droneActiveInScene = true;
};

// A plain class, not a gtest fixture, so a test can hold it as a local or a member and decide
// itself when to call Build.
class HudScene {
public:
    // Frame length in seconds; Advance divides by it, so 60 ticks make one second.
    static constexpr float kFrame = 1.f / 60.f;
    // Given to the loader as its maxTime, so tests can refer to the pacing by name instead of
    // repeating the number.
    static constexpr float kPacing = 30.f;
    // The backdrop's colour as the scene sets it; only its alpha may change.
    static constexpr glm::vec4 kBackdropColour{0.1f, 0.2f, 0.3f, 0.f};

    // One boost's HUD pieces.
    struct Boost {
        engine::Button* adButton = nullptr;
        engine::ParticleSystem* sparkle = nullptr;
        Popup* popup = nullptr;
        engine::Button* claim = nullptr;
        engine::Button* noThanks = nullptr;
    };

    // Declared before ads and the pointers, so it is destroyed after them: members go in reverse
    // order.
    engine::Engine engine_;
    engine::LogCapture log_;
    UIManager* ui = nullptr;
    engine::Image* backdrop = nullptr;
    InterstitialLoader* loader = nullptr;
    AwardCoins* award = nullptr;
    engine::Label* rewardLabel = nullptr;
    engine::Label* droneLabel = nullptr;
    engine::GameObject* drone = nullptr;
    // Indexed by the numeric value of AdButton, which relies on the three types having the values
    // 0 to 2. Entries hold null pointers until BuildBoost fills them.
    std::array<Boost, 3> boosts;
    Adverts ads;

    HudScene() { engine::Log::SetEchoToStderr(false); }
    // The pointers above refer to objects inside this scene's own engine_, so a copy would point
    // into the wrong engine.
    HudScene(const HudScene&) = delete;
    HudScene& operator=(const HudScene&) = delete;

    engine::KeyValueStore& store() { return engine_.store(); }
    // The index is not checked; a type outside the three would read past the array.
    Boost& Of(AdButton type) { return boosts[static_cast<size_t>(type)]; }
    // Goes through the SaveSystem singleton, not a pointer kept here, so it may be called only
    // after Build.
    float StoredMoney() { return SaveSystem::Instance->GetMoney(); }

    // The advert buttons' places on the HUD, where the popups fly to.
    static glm::vec3 PlaceOf(AdButton type) {
        // The three places differ, so where a popup ends up tells which button it flew to. The two
        // cash buttons share x = 630 and differ only in y, 200 against 330. A value outside the
        // three gives the origin.
        switch (type) {
            case AdButton::FeverModeButton:
                return {90.f, 1150.f, 0.f};
            case AdButton::CashMultiplierButton:
                return {630.f, 200.f, 0.f};
            case AdButton::RewardCashButton:
                return {630.f, 330.f, 0.f};
        }
        return {};
    }
    static constexpr glm::vec3 kPopupPlace{360.f, 640.f, 0.f};

    void Build(const HudGiven& g = {}) {
        // Stored before any component is created, so code that reads the store at start finds
        // these values.
        for (const auto& [key, value] : g.strings) store().SetString(key, value);
        for (const auto& [key, value] : g.ints) store().SetInt(key, value);
        {
            engine::Engine::BuildScope scope(engine_);
            auto& save = engine_.CreateObject("SaveSystem").AddComponent<SaveSystem>();
            save.Money = g.money;
            save.CurrentCarPrice = 50;
            save.CurrentMergePrice = 100;
            engine_.CreateObject("MoneyConverter").AddComponent<MoneyConverter>();
            loader = &engine_.CreateObject("InterstitialLoader").AddComponent<InterstitialLoader>();
            loader->maxTime = kPacing;

            engine::GameObject& hud = engine_.CreateObject("HUD");
            ui = &hud.AddComponent<UIManager>();
            ui->_moneyText =
                &engine_.CreateObject("Money", &hud.transform()).AddComponent<engine::Label>();
            backdrop =
                &engine_.CreateObject("PopupBg", &hud.transform()).AddComponent<engine::Image>();
            // Red, green and blue all differ, so a test comparing with kBackdropColour notices a
            // change or swap of channels, while the zero alpha starts the backdrop invisible.
            backdrop->color = kBackdropColour;
            ui->popupBg = backdrop;
            // Needs ui to be set already, since BuildBoost writes the sparkle references into it.
            // The links below need this loop done first, because they read the pieces back through
            // Of.
            for (AdButton type : {AdButton::FeverModeButton, AdButton::CashMultiplierButton,
                                  AdButton::RewardCashButton})
                BuildBoost(type, hud);
            // The fever button is handed over by a call, while the other two are plain fields.
            // This scene builds no Configurations object.
            ui->SetFeverModeButton(Of(AdButton::FeverModeButton).adButton);
            ui->cashMultiplierButton = Of(AdButton::CashMultiplierButton).adButton;
            ui->cashRewardButton = Of(AdButton::RewardCashButton).adButton;
            ui->feverModePopUp = Of(AdButton::FeverModeButton).popup;
            ui->cashMultiplierPopup = Of(AdButton::CashMultiplierButton).popup;
            ui->cashRewardPopup = Of(AdButton::RewardCashButton).popup;

            // Parented to the reward button, so it belongs to that button's hierarchy and is
            // hidden while the button is inactive.
            rewardLabel = &engine_
                               .CreateObject("RewardText",
                                             &Of(AdButton::RewardCashButton).adButton->transform())
                               .AddComponent<engine::Label>();
            drone = &engine_.CreateObject("Drone", &hud.transform());
            // Set before the first frame, so a test can start with the drone either present or
            // switched off in the scene.
            drone->SetActive(g.droneActiveInScene);
            droneLabel = &engine_.CreateObject("DroneText", &drone->transform())
                              .AddComponent<engine::Label>();
            award = &engine_.CreateObject("AwardCoins").AddComponent<AwardCoins>();
            award->coins = g.coins;
            award->rewardBtnText = rewardLabel;
            award->rewardDroneBtnText = droneLabel;
            award->droneCashReward = drone;
        }
        // Needs ui, and comes before the first tick so that the video answers are in place when
        // the scene starts running.
        ads.Attach(*ui);
        engine_.Tick(kFrame);
    }

    void Advance(float seconds) {
        // Adding a half before the cast rounds to the nearest frame: 0.5 s gives 30 frames even if
        // the float quotient is slightly under 30. Less than half a frame, such as 0.005 s, runs
        // none.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) engine_.Tick(kFrame);
    }

    // Looks only at the popup's own active flag, not at its scale or the backdrop, so it can be
    // true while an animation is still under way. Check BackdropAlpha separately.
    bool Shown(AdButton type) { return Of(type).popup->gameObject().activeSelf(); }
    float BackdropAlpha() const { return backdrop->color.w; }

private:
    // Fills the array entry for this type in place and links button, sparkle and popup to each
    // other. The enum value is added to the object names, as in "AdButton0", to tell the three
    // sets apart.
    void BuildBoost(AdButton type, engine::GameObject& hud) {
        Boost& b = Of(type);
        const std::string name = std::to_string(static_cast<int>(type));

        engine::GameObject& button = engine_.CreateObject("AdButton" + name, &hud.transform());
        button.transform().SetPosition(PlaceOf(type));
        // Starts at zero scale, so any visible size later comes from the code under test.
        button.transform().SetLocalScale(glm::vec3(0.f));
        b.adButton = &button.AddComponent<engine::Button>();
        // A child of the button, so the sparkle moves, scales and hides with it.
        auto& sparkle = engine_.CreateObject("Sparkle" + name, &button.transform());
        b.sparkle = &sparkle.AddComponent<engine::ParticleSystem>();
        auto& particleButton = sparkle.AddComponent<ParticleButton>();
        particleButton.particle = b.sparkle;
        // UIManager keeps one named field per sparkle, so the type has to be mapped to its field
        // here; a new type needs a case of its own.
        switch (type) {
            case AdButton::FeverModeButton:
                ui->feverModeParticleButton = &particleButton;
                break;
            case AdButton::CashMultiplierButton:
                ui->cashMultiplierParticleButton = &particleButton;
                break;
            case AdButton::RewardCashButton:
                ui->cashRewardParticleButton = &particleButton;
                break;
        }
        // The fever controller shows its own button; the others are decided at start.
        button.SetActive(false);

        engine::GameObject& popup = engine_.CreateObject("Popup" + name, &hud.transform());
        popup.transform().SetPosition(kPopupPlace);
        popup.transform().SetLocalScale(glm::vec3(0.f));
        b.popup = &popup.AddComponent<Popup>();
        // All three popups use the same child names, so a search by name would be ambiguous; reach
        // these buttons through Of(type).
        b.claim = &engine_.CreateObject("Claim", &popup.transform()).AddComponent<engine::Button>();
        b.noThanks =
            &engine_.CreateObject("NoThanks", &popup.transform()).AddComponent<engine::Button>();
        b.popup->ClaimButton = b.claim;
        b.popup->noThanksButton = b.noThanks;
        // Ties the popup to the button of its own type; PlaceOf(type) is therefore the position to
        // expect as its flight target.
        b.popup->targetButton = &button.transform();
        b.popup->adButtonType = type;
        // Switched off last, once its components and links are in place; Shown is false until the
        // popup is activated.
        popup.SetActive(false);
    }
};

}  // namespace loopway::testing
