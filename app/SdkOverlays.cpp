#include "app/SdkOverlays.h"

#include "app/HudWidgets.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/sdk/SdkHub.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PressBlocker.h"
#include "platform/ui/RectTransform.h"

using engine::GameObject;

namespace {
constexpr int kConsoleLines = 14;
}

void SdkOverlays::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    auto& canvas = gameObject().AddComponent<engine::Canvas>();
    canvas.sortingOrder = 100;  // above the game's HUD
    gameObject().AddComponent<engine::RectTransform>().sizeDelta = {720, 1280};
    transform().SetLocalPosition({360, 640, 0});

    // First, so the advert and the dialogs draw over it.
    console_ = &Panel("DebugConsole", {720, 480}, {0.f, 0.f, 0.f, 0.72f});
    console_->transform().SetLocalPosition({0, -400, 0});
    for (int i = 0; i < kConsoleLines; ++i) {
        engine::Label& line =
            Text(*console_, "Line", {0, -220.f + 32.f * static_cast<float>(i)}, 20);
        line.alignment = engine::Alignment::MiddleLeft;
        consoleLines_.push_back(&line);
    }
    advert_ = &Panel("Advert", {720, 1280}, {0.08f, 0.09f, 0.14f, 1.f});
    advertTitle_ = &Text(*advert_, "AdTitle", {0, -100}, 48);
    advertCountdown_ = &Text(*advert_, "AdCountdown", {0, 40}, 40);
    // The game pays a rewarded video when it is closed, early or not: the screen says so.
    Text(*advert_, "AdNote", {0, 120}, 26).text = kAdvertNote;
    advertClose_ = &ButtonIn(*advert_, "AdClose", "Close", {220, 540}, [this] {
        if (hub) hub->mediation().PressClose();
    });
    // Invisible, over the frame for a moment once the advert has gone.
    afterAdvert_ = &Panel("AfterAdvert", {720, 1280}, {0.f, 0.f, 0.f, 0.f});

    review_ = &Panel("ReviewDialog", {560, 320}, {0.97f, 0.97f, 0.95f, 1.f});
    reviewTitle_ = &Text(*review_, "ReviewTitle", {0, -80}, 36);
    reviewTitle_->color = {0.15f, 0.15f, 0.2f, 1.f};
    ButtonIn(*review_, "ReviewSubmit", "Submit", {-130, 80}, [this] {
        if (hub) hub->review().AnswerReview(true);
    });
    ButtonIn(*review_, "ReviewNotNow", "Not now", {130, 80}, [this] {
        if (hub) hub->review().AnswerReview(false);
    });

    // The question is modal: the screen behind is dimmed and takes every press
    // and drag until it is answered. The card sits at the frame's centre, which
    // the letterbox keeps at the window's centre whatever its size.
    consent_ = &hud::Picture(engine(), transform(), "ConsentBackdrop", {0, 0}, {720, 1280}, "plain",
                             {0.03f, 0.04f, 0.08f, 0.62f}, true)
                    .gameObject();
    GameObject& card = hud::Picture(engine(), consent_->transform(), "ConsentDialog", {0, 0},
                                    {620, 420}, "panel", {0.97f, 0.97f, 0.95f, 1.f}, true)
                           .gameObject();
    auto& question = Text(card, "ConsentQuestion", {0, -90}, 30);
    question.text = "May our advert partners use data\nto show you relevant adverts?";
    question.color = {0.15f, 0.15f, 0.2f, 1.f};
    ButtonIn(card, "ConsentYes", "Yes", {-140, 110}, [this] {
        if (answerConsent) answerConsent(true);
    });
    ButtonIn(card, "ConsentNo", "No", {140, 110}, [this] {
        if (answerConsent) answerConsent(false);
    });

    // No press on the advert or on a dialog is a tap of the game under it; the
    // advert and the question take the presses off them too.
    for (GameObject* cover : {advert_, review_, consent_, afterAdvert_})
        cover->AddComponent<engine::PressBlocker>().modal = cover != review_;
    for (GameObject* panel : {advert_, review_, consent_, console_, afterAdvert_})
        panel->SetActive(false);
}

// The overlays' own look on the shared HUD builders.
GameObject& SdkOverlays::Panel(const char* name, glm::vec2 size, glm::vec4 colour) {
    return hud::Picture(engine(), transform(), name, {0, 0}, size, "panel", colour, true)
        .gameObject();
}

engine::Label& SdkOverlays::Text(GameObject& parent, const char* name, glm::vec2 at, float size) {
    return hud::Text(engine(), parent.transform(), name, at, {680, size * 4.f}, "", size,
                     {1, 1, 1, 1});
}

engine::Button& SdkOverlays::ButtonIn(GameObject& parent, const char* name, const char* text,
                                      glm::vec2 at, std::function<void()> onClick) {
    engine::Button& button =
        hud::PushButton(engine(), parent.transform(), name, at, {200, 80}, "button",
                        {0.99f, 0.76f, 0.22f, 1.f}, text, 30, {0.25f, 0.17f, 0.05f, 1.f});
    button.onClick.AddListener(std::move(onClick));
    return button;
}

void SdkOverlays::Update() {
    if (!hub) return;
    SyncAdvert();
    SyncReview();
    SyncConsent();
    SyncConsole();
}

void SdkOverlays::SyncAdvert() {
    const auto& ad = hub->mediation().activeAdvert();
    // An advert that closes itself (or a quick second press on Close) must not
    // let the next press land on the game where the advert was a moment ago.
    if (advert_->activeSelf() && !ad)
        afterAdvertLeft_ = kAfterAdvertSeconds;
    else if (afterAdvertLeft_ > 0.f)
        afterAdvertLeft_ -= engine().time().unscaledDeltaTime();
    advert_->SetActive(ad.has_value());
    afterAdvert_->SetActive(!ad && afterAdvertLeft_ > 0.f);
    if (!ad) return;
    advertTitle_->text =
        std::string(ad->isTest ? "TEST AD\n" : "") + ad->networkName + "\n" + ad->placement;
    advertCountdown_->text =
        ad->canClose ? "Advert over"
                     : "Ends in " + std::to_string(static_cast<int>(std::ceil(ad->secondsLeft)));
    advertClose_->interactable = true;  // closable at any time; the game pays all the same
}

void SdkOverlays::SyncReview() {
    const auto& dialog = hub->review().dialog();
    review_->SetActive(dialog.has_value());
    if (dialog) reviewTitle_->text = dialog->title;
}

void SdkOverlays::SyncConsent() {
    consent_->SetActive(needsConsent && needsConsent());
}

void SdkOverlays::SyncConsole() {
    const bool visible = hub->console().visible();
    console_->SetActive(visible);
    if (!visible) return;
    const auto lines = hub->console().Lines();
    const size_t first =
        lines.size() > consoleLines_.size() ? lines.size() - consoleLines_.size() : 0;
    for (size_t i = 0; i < consoleLines_.size(); ++i) {
        const size_t at = first + i;
        // One row a line: long lines are cut rather than wrapped over the next.
        constexpr size_t kWidth = 64;
        std::string text = at < lines.size() ? lines[at].text : "";
        if (text.size() > kWidth) text = text.substr(0, kWidth - 3) + "...";
        consoleLines_[i]->text = text;
    }
}
