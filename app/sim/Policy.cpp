#include "app/sim/Policy.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "app/PlayerView.h"

namespace {

bool ParseNonNegative(const std::string& text, double* out) {
    std::istringstream in(text);
    double v = 0;
    in >> v;
    if (!in || !in.eof() || !std::isfinite(v) || v < 0) return false;
    *out = v;
    return true;
}

// Where a finger taps the map for the fever bar: open ground, away from the buttons.
const glm::vec2 kTapPoints[] = {{360, 820}, {220, 700}, {500, 700}, {360, 960}, {360, 600}};

}  // namespace

std::optional<PolicyDef> PolicyDef::Parse(const std::string& text, std::string* error) {
    PolicyDef def;
    def.name = text;
    std::istringstream parts(text);
    bool any = false;
    for (std::string part; std::getline(parts, part, ',');) {
        if (part.empty()) continue;
        any = true;
        const size_t eq = part.find('=');
        if (eq == std::string::npos) {
            if (part == "patient") {
                def.shopEvery = 30;
            } else if (part == "eager") {
                def.shopEvery = 3;
            } else if (part == "advert-watcher") {
                def.watchAdverts = true;
            } else if (part == "never-watches-adverts") {
                def.watchAdverts = false;
            } else {
                *error = "unknown policy word \"" + part +
                         "\" (patient, eager, advert-watcher, never-watches-adverts)";
                return std::nullopt;
            }
            continue;
        }
        const std::string key = part.substr(0, eq);
        const std::string value = part.substr(eq + 1);
        if (key == "name") {
            if (value.empty() || value.find_first_of("/\\ \t") != std::string::npos ||
                value[0] == '.') {
                *error = "a policy name is one word without slashes: \"" + value + "\"";
                return std::nullopt;
            }
            def.name = value;
            continue;
        }
        double number = 0;
        if (!ParseNonNegative(value, &number)) {
            *error = "\"" + part + "\": " + key + " takes a number of at least 0";
            return std::nullopt;
        }
        if (key == "taps-per-minute") {
            def.tapsPerMinute = number;
        } else if (key == "session") {
            def.sessionMinutes = number;
        } else if (key == "break") {
            def.breakMinutes = number;
        } else if (key == "shop-every") {
            if (number <= 0) {
                *error = "\"" + part + "\": shop-every takes a number above 0";
                return std::nullopt;
            }
            def.shopEvery = number;
        } else if (key == "advert-gap") {
            def.advertGap = number;
        } else {
            *error = "unknown policy parameter \"" + key +
                     "\" (taps-per-minute, session, break, shop-every, advert-gap, name)";
            return std::nullopt;
        }
    }
    if (!any) {
        *error = "an empty policy";
        return std::nullopt;
    }
    return def;
}

Player::Player(PolicyDef def) : def_(std::move(def)) {
    Reopened(0);
}

void Player::Reopened(double now) {
    nextShop_ = now;
    wantsCar_ = wantsMerge_ = false;
    nextTap_ = now;
}

bool Player::MayWatch(double now) const {
    return def_.watchAdverts && now - lastAdvert_ >= def_.advertGap;
}

Player::Action Player::Press(const std::string& button, double now, bool advert) {
    if (advert) lastAdvert_ = now;
    Action a;
    a.kind = Action::Kind::Press;
    a.button = button;
    return a;
}

std::optional<glm::vec2> Player::FreeTapPoint(const PlayerView& view) {
    for (glm::vec2 p : kTapPoints)
        if (view.OpenGround(p)) return p;
    return std::nullopt;
}

Player::Action Player::Decide(const PlayerView& view, double now) {
    Action none;
    // An advert on screen: a watcher sees it out (the network ends it), anyone else closes it.
    const PlayerView::ButtonLook advert = view.Look("AdClose");
    if (advert.shown)
        return def_.watchAdverts || !advert.pressable ? none : Press("AdClose", now, false);

    // The SDK's questions: yes to the advert partners, not now to a review, retry the network.
    for (const char* answer : {"ConsentYes", "ReviewNotNow", "Retry"})
        if (view.Pressable(answer)) return Press(answer, now, false);

    // An offer popup.
    if (view.Pressable("Claim") || view.Pressable("NoThanks")) {
        if (MayWatch(now) && view.Pressable("Claim")) return Press("Claim", now, true);
        if (view.Pressable("NoThanks")) return Press("NoThanks", now, false);
        return none;
    }

    // The tutorial's hands: do what they point at, and nothing else meanwhile.
    // It is over once its last hand (tap the screen) has gone, or once a
    // purchase button offers an advert, which it never does before.
    if (!tutorialOver_) {
        static const std::pair<const char*, const char*> kHints[] = {{"AddRoadThumb", "AddRoad"},
                                                                     {"AddCarThumb", "AddCar"},
                                                                     {"MergeCarsThumb", "Merge"},
                                                                     {"TapTapThumb", ""}};
        bool tapHint = false;
        for (const auto& [hint, button] : kHints) {
            if (!view.Shown(hint)) continue;
            if (*button != '\0') return view.Pressable(button) ? Press(button, now, false) : none;
            tapHint = true;
        }
        if (tapHint) {
            sawTapHint_ = true;
            Action tap;
            tap.kind = Action::Kind::Tap;
            tap.at = kTapPoints[0];  // the dimmed screen takes the tap
            return tap;
        }
        if (sawTapHint_) tutorialOver_ = true;
        for (const char* button : {"AddRoad", "AddStation", "AddCar", "Merge"})
            if (view.Look(button).badge) tutorialOver_ = true;
    }

    // Stations and roads as soon as they can be had.
    for (const char* unlock : {"AddRoad", "AddStation"}) {
        const PlayerView::ButtonLook look = view.Look(unlock);
        if (!look.pressable || look.covered) continue;
        if (!look.badge) return Press(unlock, now, false);
        if (MayWatch(now)) return Press(unlock, now, true);
    }

    // Cars and merges at the player's own pace: one of each when it is time.
    if (now >= nextShop_) {
        wantsCar_ = wantsMerge_ = true;
        nextShop_ = now + def_.shopEvery;
    }
    for (auto [wants, button] :
         {std::pair{&wantsCar_, "AddCar"}, std::pair{&wantsMerge_, "Merge"}}) {
        if (!*wants) continue;
        *wants = false;
        const PlayerView::ButtonLook look = view.Look(button);
        if (!look.pressable || look.covered) continue;
        if (!look.badge) return Press(button, now, false);
        if (MayWatch(now)) return Press(button, now, true);
    }

    // The boosts on the right edge and the drone, for a video each.
    if (MayWatch(now))
        for (const char* boost :
             {"CashMultiplierButton", "FeverModeButton", "CashRewardButton", "Drone"}) {
            const PlayerView::ButtonLook look = view.Look(boost);
            if (look.pressable && !look.covered) return Press(boost, now, true);
        }

    // Taps on the map, for the tap boost and the fever bar.
    if (def_.tapsPerMinute > 0 && now >= nextTap_) {
        // Evenly spaced on average, whatever else the finger was busy with.
        nextTap_ = std::max(nextTap_ + 60.0 / def_.tapsPerMinute, now - 1.0);
        if (auto p = FreeTapPoint(view)) {
            Action tap;
            tap.kind = Action::Kind::Tap;
            tap.at = *p;
            return tap;
        }
    }
    return none;
}
