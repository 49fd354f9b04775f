#include "app/BoostHud.h"

#include <string>

#include "app/HudWidgets.h"
#include "app/LevelData.h"
#include "game/boosts/AwardCoins.h"
#include "game/boosts/DroneButton.h"
#include "game/boosts/NoVideoNotice.h"
#include "game/boosts/ParticleButton.h"
#include "game/boosts/Popup.h"
#include "game/boosts/TapTapEffect.h"
#include "game/presentation/HintBob.h"
#include "game/presentation/SettingsPanel.h"
#include "game/state/UIManager.h"
#include "game/traffic/Configurations.h"
#include "game/tutorial/OnBoarding.h"
#include "platform/core/Engine.h"
#include "platform/core/NumberFormat.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Transform;

const glm::vec4 kWhite{1, 1, 1, 1};
const glm::vec4 kInk{0.18f, 0.16f, 0.24f, 1.f};
const glm::vec4 kTrack{0.12f, 0.13f, 0.18f, 0.92f};
const glm::vec4 kFever{1.f, 0.42f, 0.16f, 1.f};
const glm::vec4 kMultiplier{0.45f, 0.35f, 0.95f, 1.f};
const glm::vec4 kReward{0.25f, 0.72f, 0.32f, 1.f};
const glm::vec4 kClaim{0.25f, 0.75f, 0.3f, 1.f};

// Where the tap bar rests on the HUD, and where the tutorial first shows it.
constexpr glm::vec2 kTapBarPlace{0, -455};
constexpr glm::vec2 kTapBarTutorialPlace{0, 120};
constexpr glm::vec2 kTapBarSize{460, 70};

// A wide bar on a dark track with a title on the left and a number on the
// right: the tap bar, and the fever countdown that takes its place.
struct BarPanel {
    GameObject* object = nullptr;
    engine::Image* fill = nullptr;
    engine::Label* value = nullptr;
};

BarPanel MakeBarPanel(Engine& e, Transform& canvas, const std::string& name, glm::vec2 at,
                      glm::vec4 fillColour, const std::string& title) {
    GameObject& panel = hud::Panel(e, canvas, name, at, kTapBarSize);
    hud::Picture(e, panel.transform(), "Track", {0, 0}, kTapBarSize, "round-bar", kTrack);
    BarPanel out;
    out.object = &panel;
    out.fill = &hud::Picture(e, panel.transform(), "Fill", {0, 0}, kTapBarSize - glm::vec2(12, 12),
                             "round-bar", fillColour);
    hud::Text(e, panel.transform(), "Title", {-130, 0}, {200, 60}, title, 32, kWhite, true);
    out.value =
        &hud::Text(e, panel.transform(), "Value", {140, 0}, {160, 60}, "", 32, kWhite, true);
    return out;
}

// An advert button on the right edge: a round face, a title, the advert badge
// and the sparkle it plays when it flies in. It starts small and hidden.
struct AdButton {
    engine::Button* button = nullptr;
    engine::Label* title = nullptr;
    ParticleButton* particle = nullptr;
};

AdButton MakeAdButton(Engine& e, Transform& canvas, const std::string& name, float y,
                      const std::string& title, glm::vec4 colour) {
    AdButton out;
    out.button = &hud::PushButton(e, canvas, name, {290, y}, {120, 120}, "circle", colour);
    Transform& t = out.button->transform();
    out.title = &hud::Text(e, t, "Title", {0, -6}, {120, 60}, title, 30, kWhite, true);
    hud::Text(e, t, "Ad", {0, 36}, {80, 30}, "AD", 20, {1, 1, 1, 0.85f}, true);
    GameObject& sparkle = e.CreateObject("Sparkle", &t);
    auto& particles = sparkle.AddComponent<engine::ParticleSystem>();
    particles.startColor = {1.f, 0.95f, 0.55f, 1.f};
    particles.startSpeed = 260.f;  // HUD units per second
    particles.startSize = 12.f;
    particles.lifetime = 0.6f;
    particles.duration = 0.6f;
    particles.burstCount = 24;
    out.particle = &sparkle.AddComponent<ParticleButton>();
    out.particle->particle = &particles;
    t.SetLocalScale(glm::vec3(0.f));
    out.button->gameObject().SetActive(false);
    return out;
}

struct MultiplierClock {
    GameObject* object = nullptr;
    engine::Image* fill = nullptr;
    engine::Label* seconds = nullptr;
};

MultiplierClock MakeMultiplierClock(Engine& e, Transform& canvas) {
    GameObject& clock = hud::Panel(e, canvas, "CashMultiplierClock", {-270, -330}, {130, 130});
    hud::Picture(e, clock.transform(), "Face", {0, 0}, {130, 130}, "circle", kTrack);
    MultiplierClock out;
    out.object = &clock;
    out.fill =
        &hud::Picture(e, clock.transform(), "Fill", {0, 0}, {116, 116}, "circle", kMultiplier);
    out.fill->fillMethod = engine::FillMethod::Radial360;
    hud::Text(e, clock.transform(), "Label", {0, -20}, {120, 50}, "x3", 36, kWhite, true);
    out.seconds =
        &hud::Text(e, clock.transform(), "Seconds", {0, 26}, {120, 40}, "30", 28, kWhite, true);
    clock.SetActive(false);
    return out;
}

// One offer popup: a card with a title, a line of text, Claim and No thanks.
Popup& MakePopup(Engine& e, Transform& canvas, const std::string& name, const std::string& title,
                 const std::string& text, glm::vec4 colour, Enums::AdButtonType type,
                 Transform& target) {
    GameObject& card = hud::Panel(e, canvas, name, {0, -40}, {580, 620});
    auto& face = card.AddComponent<engine::Image>();
    face.sprite = "card";
    face.color = {0.98f, 0.96f, 0.92f, 1.f};
    Transform& t = card.transform();
    hud::Picture(e, t, "Banner", {0, -230}, {520, 110}, "round-banner", colour);
    hud::Text(e, t, "Title", {0, -230}, {500, 100}, title, 50, kWhite, true);
    engine::Image& icon = hud::Picture(e, t, "Icon", {0, -70}, {150, 150}, "circle", colour);
    // U+26A1, a lightning bolt, for speed.
    const char* mark = type == Enums::AdButtonType::FeverModeButton        ? "\xE2\x9A\xA1"
                       : type == Enums::AdButtonType::CashMultiplierButton ? "x3"
                                                                           : "$";
    hud::Text(e, icon.transform(), "Mark", {0, 0}, {150, 150}, mark, 80, kWhite, true);
    hud::Text(e, t, "Text", {0, 60}, {520, 100}, text, 30, kInk);
    auto& popup = card.AddComponent<Popup>();
    popup.ClaimButton = &hud::PushButton(e, t, "Claim", {0, 170}, {330, 96}, "button", kClaim,
                                         "CLAIM  \xE2\x96\xB6 AD", 36);
    popup.noThanksButton =
        &hud::PushButton(e, t, "NoThanks", {0, 262}, {260, 60}, "plain", {0, 0, 0, 0.f},
                         "No thanks", 28, {0.45f, 0.45f, 0.5f, 1.f});
    popup.targetButton = &target;
    popup.adButtonType = type;
    t.SetLocalScale(glm::vec3(0.f));
    card.SetActive(false);
    return popup;
}

// A pointing hand that bobs above what the tutorial wants pressed.
GameObject& MakeThumb(Engine& e, Transform& canvas, const std::string& name, glm::vec2 at,
                      const std::string& caption) {
    GameObject& thumb = hud::Panel(e, canvas, name, at, {200, 130});
    hud::Picture(e, thumb.transform(), "Bubble", {0, -30}, {190, 56}, "round-bubble",
                 {1, 1, 1, 0.95f});
    hud::Text(e, thumb.transform(), "Caption", {0, -30}, {190, 56}, caption, 26, kInk, true);
    // U+261F, a hand pointing down.
    hud::Text(e, thumb.transform(), "Hand", {0, 34}, {100, 80}, "\xE2\x98\x9F", 64, kWhite, true);
    thumb.AddComponent<HintBob>();
    thumb.SetActive(false);
    return thumb;
}

// The gear in the corner; the panel it opens is made later, over the rest.
SettingsPanel& MakeSettingsButton(Engine& e, Transform& canvas) {
    GameObject& holder = e.CreateObject("Settings", &canvas);
    auto& settings = holder.AddComponent<SettingsPanel>();
    // U+2699, a gear.
    settings.openButton = &hud::PushButton(e, canvas, "SettingsButton", {-300, -560}, {80, 80},
                                           "circle", kTrack, "\xE2\x9A\x99", 44);
    return settings;
}

void MakeSettingsPanel(Engine& e, Transform& canvas, SettingsPanel& settings) {
    GameObject& panel = hud::Panel(e, canvas, "SettingsPanel", {-150, -300}, {330, 300});
    auto& face = panel.AddComponent<engine::Image>();
    face.sprite = "card";
    face.color = {0.98f, 0.96f, 0.92f, 1.f};
    Transform& t = panel.transform();
    hud::Text(e, t, "Title", {0, -110}, {300, 50}, "Settings", 34, kInk, true);
    settings.musicButton =
        &hud::PushButton(e, t, "MusicSwitch", {0, -35}, {280, 70}, "button", kMultiplier);
    settings.musicLabel = &hud::Text(e, settings.musicButton->transform(), "Label", {0, 0},
                                     {270, 60}, "", 30, kWhite, true);
    settings.soundButton =
        &hud::PushButton(e, t, "SoundSwitch", {0, 45}, {280, 70}, "button", kMultiplier);
    settings.soundLabel = &hud::Text(e, settings.soundButton->transform(), "Label", {0, 0},
                                     {270, 60}, "", 30, kWhite, true);
    settings.closeButton = &hud::PushButton(e, t, "SettingsClose", {0, 115}, {200, 54}, "button",
                                            {0.6f, 0.6f, 0.65f, 1.f}, "Close", 28);
    settings.panel = &panel;
}

}  // namespace

void BuildBoostHud(Engine& e, const LevelData& level, Transform& canvas, UIManager& uiManager,
                   Configurations& configurations, char decimalSeparator) {
    UIManager* ui = &uiManager;
    Configurations* config = &configurations;
    const TuningDef& tuning = level.tuning;

    // The fever countdown takes the tap bar's place during fever.
    GameObject& point = e.CreateObject("TapBarPoint", &canvas);
    point.transform().SetLocalPosition({kTapBarPlace.x, kTapBarPlace.y, 0});
    const BarPanel fever =
        MakeBarPanel(e, canvas, "FeverTimer", kTapBarPlace, {1.f, 0.78f, 0.2f, 1.f}, "FEVER!");

    // The advert buttons, top to bottom: fever, x3, cash.
    const AdButton feverButton = MakeAdButton(e, canvas, "FeverModeButton", -330, "FEVER", kFever);
    const AdButton multiplierButton =
        MakeAdButton(e, canvas, "CashMultiplierButton", -195, "x3", kMultiplier);
    const AdButton rewardButton = MakeAdButton(e, canvas, "CashRewardButton", -60, "$", kReward);
    const MultiplierClock clock = MakeMultiplierClock(e, canvas);

    // The drone: a button that wanders over the map. Its object is the button,
    // so the position it reads is the one it writes.
    engine::Button& droneButton = hud::PushButton(e, canvas, "Drone", {0, -320}, {150, 96},
                                                  "round-drone", {0.2f, 0.22f, 0.3f, 0.92f});
    Transform& droneT = droneButton.transform();
    hud::Picture(e, droneT, "RotorLeft", {-60, -52}, {70, 16}, "round-rotor",
                 {0.8f, 0.85f, 0.9f, 1.f});
    hud::Picture(e, droneT, "RotorRight", {60, -52}, {70, 16}, "round-rotor",
                 {0.8f, 0.85f, 0.9f, 1.f});
    engine::Label& droneLabel =
        hud::Text(e, droneT, "Label", {0, 0}, {140, 60}, "", 32, {1.f, 0.9f, 0.3f, 1.f}, true);
    auto& drone = droneButton.gameObject().AddComponent<DroneButton>();
    drone.buttonObj = &droneButton.gameObject();
    // It wanders a band of its own, off the map: under the tap bar, over the
    // stations at every height of the view, between the x3 clock and the
    // advert buttons (its centre's range; its rotors reach 95 to each side).
    drone.widthtInPanel = 250;
    drone.panelWidth = 245;
    drone.heightInPanel = 282;
    drone.panelHeight = 28;
    droneButton.onClick.AddListener([] {
        if (UIManager::Instance) UIManager::Instance->GiveRewardViaDroneButton();
    });

    auto& award = e.CreateObject("AwardCoins").AddComponent<AwardCoins>();
    award.coins = tuning.rewardCoins;
    award.rewardBtnText = rewardButton.title;
    award.rewardDroneBtnText = &droneLabel;
    award.droneCashReward = &droneButton.gameObject();

    SettingsPanel& settings = MakeSettingsButton(e, canvas);

    // The tutorial's hints, above the road, car and merge buttons and the tap bar.
    GameObject& roadThumb = MakeThumb(e, canvas, "AddRoadThumb", {-250, 400}, "Build a road");
    GameObject& carThumb = MakeThumb(e, canvas, "AddCarThumb", {90, 400}, "Add 3 cars");
    GameObject& mergeThumb = MakeThumb(e, canvas, "MergeCarsThumb", {245, 400}, "Merge them");

    // The backdrop; over it the tap bar (it is shown over the dimmed screen in
    // the tutorial's tap step) and the popups.
    engine::Image& backdrop = hud::Picture(e, canvas, "PopupBackground", {0, 0}, {720, 1280},
                                           "plain", {0.03f, 0.04f, 0.08f, 0.f});
    const BarPanel tapBar =
        MakeBarPanel(e, canvas, "TapTapProgressBar", kTapBarTutorialPlace, kFever, "TAP!");
    tapBar.fill->SetFillAmount(0);
    auto* tapBarRect = tapBar.object->GetComponent<engine::RectTransform>();
    GameObject& tapThumb =
        MakeThumb(e, canvas, "TapTapThumb", {kTapBarTutorialPlace.x, kTapBarTutorialPlace.y - 150},
                  "Tap fast!");

    // The popups share a layer of their own, so the newest one shown can go on top.
    Transform& popups = hud::Panel(e, canvas, "Popups", {0, 0}, {720, 1280}).transform();
    ui->feverModePopUp =
        &MakePopup(e, popups, "FeverModePopup", "FEVER MODE", "Watch a video for a burst of speed!",
                   kFever, Enums::AdButtonType::FeverModeButton, feverButton.button->transform());
    ui->cashMultiplierPopup =
        &MakePopup(e, popups, "CashMultiplierPopup", "x3 CASH", "Triple every coin for 30 seconds!",
                   kMultiplier, Enums::AdButtonType::CashMultiplierButton,
                   multiplierButton.button->transform());
    ui->cashRewardPopup = &MakePopup(
        e, popups, "RewardCashPopup", "FREE CASH",
        "Watch a video for " +
            engine::FormatGeneral(static_cast<float>(tuning.rewardCoins), decimalSeparator) +
            " coins!",
        kReward, Enums::AdButtonType::RewardCashButton, rewardButton.button->transform());

    MakeSettingsPanel(e, canvas, settings);

    // Over the popups, under the finger's ring: the word that no video is ready.
    GameObject& noVideo = e.CreateObject("NoVideoNotice", &canvas);
    auto& notice = noVideo.AddComponent<NoVideoNotice>();
    engine::Image& noVideoPanel =
        hud::Picture(e, noVideo.transform(), "NoVideoPanel", {0, 330}, {680, 72}, "round-pill",
                     {0.1f, 0.11f, 0.16f, 0.92f});
    notice.panel = &noVideoPanel.gameObject();
    notice.label =
        &hud::Text(e, noVideoPanel.transform(), "Text", {0, 0}, {660, 72}, "", 26, kWhite, true);

    // Topmost: the little burst under the finger.
    engine::Image& tapRing = hud::Picture(e, canvas, "TapTapEffect", {0, 0}, {90, 90}, "ring",
                                          {1.f, 0.92f, 0.45f, 0.45f});
    hud::Picture(e, tapRing.transform(), "Dot", {0, 0}, {34, 34}, "circle", {1, 1, 1, 0.8f});
    tapRing.transform().SetLocalScale(glm::vec3(0.f));
    tapRing.gameObject().AddComponent<TapTapEffect>();

    // The HUD controller's boost pieces.
    ui->TapTapProgressBar = tapBarRect;
    ui->point = &point.transform();
    ui->cashMultiplierButton = multiplierButton.button;
    ui->cashMultiplierClockObject = clock.object;
    ui->secondsText = clock.seconds;
    ui->cashMultiplierClockObjectFillBar = clock.fill;
    ui->cashRewardButton = rewardButton.button;
    ui->popupBg = &backdrop;
    ui->feverModeParticleButton = feverButton.particle;
    ui->cashMultiplierParticleButton = multiplierButton.particle;
    ui->cashRewardParticleButton = rewardButton.particle;

    // Fever mode.
    config->maximumTime = tuning.tapBoostTime;
    config->feverTime = tuning.feverTime;
    config->totalNoOfTaps = tuning.totalNoOfTaps;
    config->tapFillBar = tapBar.fill;
    config->currentTapsText = tapBar.value;
    config->tapProgressBar = tapBar.object;
    config->FeverTimer = fever.object;
    config->feverBar = fever.fill;
    config->feverTimerText = fever.value;
    config->feverModeButton = feverButton.button;

    // The tutorial; its own object is switched off for good once it is done.
    auto& tutorial = e.CreateObject("OnBoarding").AddComponent<OnBoarding>();
    tutorial.addRoadThumb = &roadThumb;
    tutorial.addCarThumb = &carThumb;
    tutorial.mergeCarsThumb = &mergeThumb;
    tutorial.tapTapThumb = &tapThumb;
    tutorial.TapTapProgressBar = tapBarRect;
}
