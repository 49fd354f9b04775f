/*
 * Wires a small scene around Configurations, UIManager and AudioManager, then lets a test drive it
 * with pointer taps and whole frames. A test fills a FeverGiven, calls Build, and only then uses
 * the helpers or the object pointers, which are null until that call. Input goes in through the
 * engine's pointer button; results are read back from config, the HUD widgets and the audio
 * history. Build seeds the store before it creates its components, so the saved state is already
 * there on the first frame.
 */
#pragma once
// The tap boost and fever mode with the HUD pieces they drive: the tap bar,
// the fever countdown panel, the fever button, the HUD controller with its
// popup backdrop and fever popup, the interstitial pacing and the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/boosts/InterstitialLoader.h"
#include "game/boosts/Popup.h"
#include "game/presentation/AudioManager.h"
#include "game/state/UIManager.h"
#include "game/traffic/Configurations.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "services/ZorbelSdkManager.h"
#include "tests/game/state/StateFixture.h"

#include "tests/game/boosts/RewardedVideos.h"

namespace loopway::testing {

// Starting conditions for one Build. A test changes only the fields it is about; the defaults give
// a player past onboarding with no fever purchase stored by Build.
struct FeverGiven {
    float normalSpeed = 4;
    float fastSpeed = 10;
    float maximumTime = 2;
    float feverTime = 10;
    int totalNoOfTaps = 50;
    bool onboardingDone = true;
    bool feverBoughtBefore = false;  // "canBuyFeverMode" already "true"
};

class FeverFixture : public StateFixture, public RewardedVideos {
protected:
    using Placement = ZorbelSdkManager::RewardedPlacementName;
    // About 0.604, the alpha that FeverPopupShown takes as a fully shown backdrop.
    static constexpr float kBackdropShown = 154.f / 255.f;

    void Build(const FeverGiven& given = {}) {
        // Each key is written only when its flag is true. A false flag leaves the key untouched
        // instead of storing 0 or "false", so the code under test meets a missing key, as on a
        // first run.
        if (given.onboardingDone) store().SetInt("isOnBoardingPlayed", 1);
        if (given.feverBoughtBefore) store().SetString("canBuyFeverMode", "true");
        AddSaveSystem();
        {
            // Everything is created and cross-linked inside this scope, which closes before the
            // first frame runs, so no frame sees half-wired references.
            engine::Engine::BuildScope scope(engine_);
            engine::GameObject& audioObject = engine_.CreateObject("AudioManager");
            auto& audio = audioObject.AddComponent<AudioManager>();
            audio.SFXSource = &engine_.CreateObject("SFXSource", &audioObject.transform())
                                   .AddComponent<engine::AudioSource>();
            auto tick = std::make_shared<engine::AudioClip>();
            // ClockTicks finds the clip by this exact name, so the two must change together. Ten
            // samples at 100 per second make a clip of 0.1 s.
            tick->name = "ClockTick";
            tick->sampleRate = 100;
            tick->samples.assign(10, 0.1f);
            audio.ClockTick = tick;

            loader = &engine_.CreateObject("InterstitialLoader").AddComponent<InterstitialLoader>();
            loader->maxTime = 1000;

            ui = &engine_.CreateObject("UIManager").AddComponent<UIManager>();
            ui->popupBg = &engine_.CreateObject("PopupBg").AddComponent<engine::Image>();
            engine::GameObject& popupObject = engine_.CreateObject("FeverModePopUp");
            ui->feverModePopUp = &popupObject.AddComponent<Popup>();
            // Inactive from the start, so FeverPopupShown is false until something activates the
            // popup.
            popupObject.SetActive(false);
            Attach(*ui);

            feverTimer = &engine_.CreateObject("FeverTimer");
            tapProgressBar = &engine_.CreateObject("TapProgressBar");
            tapFill = &engine_.CreateObject("TapFill", &tapProgressBar->transform())
                           .AddComponent<engine::Image>();
            tapsText = &engine_.CreateObject("TapsText", &tapProgressBar->transform())
                            .AddComponent<engine::Label>();
            feverBar = &engine_.CreateObject("FeverBar", &feverTimer->transform())
                            .AddComponent<engine::Image>();
            countdown = &engine_.CreateObject("FeverSeconds", &feverTimer->transform())
                             .AddComponent<engine::Label>();
            engine::GameObject& buttonObject = engine_.CreateObject("FeverModeButton");
            buttonObject.transform().SetLocalScale(glm::vec3(0.f));
            button = &buttonObject.AddComponent<engine::Button>();

            config = &engine_.CreateObject("Configurations").AddComponent<Configurations>();
            config->normalSpeed = given.normalSpeed;
            config->fastSpeed = given.fastSpeed;
            config->deltaSpeed = 1;
            config->maximumTime = given.maximumTime;
            config->feverTime = given.feverTime;
            config->totalNoOfTaps = given.totalNoOfTaps;
            config->tapFillBar = tapFill;
            config->FeverTimer = feverTimer;
            config->tapProgressBar = tapProgressBar;
            config->feverBar = feverBar;
            config->feverTimerText = countdown;
            config->currentTapsText = tapsText;
            config->feverModeButton = button;
        }
        // One frame runs before the test body, so a test starts from a scene that has already been
        // updated once.
        Frames(1);
    }

    // The primary pointer goes down for one frame and comes up the next.
    void Tap(int times = 1) {
        // Press and release each get their own frame, so there is a frame with the button down and
        // one with it up. Time passes meanwhile: the default 50 taps take 100 frames.
        for (int i = 0; i < times; ++i) {
            engine_.input().PressButton(0);
            engine_.Tick(kFrame);
            engine_.input().ReleaseButton(0);
            engine_.Tick(kFrame);
        }
    }

    // Rounds to the nearest whole frame; plain truncation could lose one when the float quotient
    // lands just under an integer.
    void Advance(float seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }

    // Runs frames until the running fever mode is over; fails after two minutes.
    void RunOutFever() {
        // The bound keeps a fever mode that never ends from hanging the run. If fever is not
        // running, no frame passes and the check succeeds. A failed ASSERT returns only from this
        // helper, so the calling test goes on.
        for (int i = 0; i < 60 * 120 && config->feverMode; ++i) engine_.Tick(kFrame);
        ASSERT_FALSE(config->feverMode) << "fever mode never ended";
    }

    // Counts the one-shot plays of the tick in the whole audio history, not those since the last
    // call; compare two readings to measure an interval.
    int ClockTicks() {
        int n = 0;
        for (const auto& r : engine_.audio().history())
            n += r.kind == engine::PlayRecord::Kind::OneShot && r.clip == "ClockTick" ? 1 : 0;
        return n;
    }

    bool FeverPopupShown() const {
        // Needs both the active popup and the backdrop at its final alpha, so a backdrop still
        // fading in counts as not shown.
        return ui->feverModePopUp->gameObject().activeSelf() &&
               std::abs(ui->popupBg->color.w - kBackdropShown) < 1e-6f;
    }

    // Set by Build and pointing at objects that live in engine_; nothing here deletes them.
    Configurations* config = nullptr;
    UIManager* ui = nullptr;
    InterstitialLoader* loader = nullptr;
    engine::GameObject* feverTimer = nullptr;
    engine::GameObject* tapProgressBar = nullptr;
    engine::Image* tapFill = nullptr;
    engine::Label* tapsText = nullptr;
    engine::Image* feverBar = nullptr;
    engine::Label* countdown = nullptr;
    engine::Button* button = nullptr;
};

}  // namespace loopway::testing
