/*
 * Derives a purchase button's look from what its manager last wrote to it: the interactable flag,
 * the advert badge and the price text. Refresh runs on enabling and on each LateUpdate, sorts
 * those three through LookOf, then colours the face and labels and places the price. The two
 * static functions build the short hints for a MAX from the road, station and car state, and
 * change nothing.
 */
#include "game/progression/PurchaseButtonFace.h"

#include <vector>

#include "game/Enums.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/RoadsManager.h"
#include "game/traffic/StationData.h"
#include "game/traffic/Stations.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace {
// LookOf knows a finished purchase only by this exact text, so whatever writes the price label
// must spell it the same way.
constexpr const char* kMax = "MAX";
// With the line under it, the price moves up to make room.
constexpr float kPriceLift = 14.f;

// The first station with this id decides. An id without a station, or a scene without the
// registry, counts as not locked and so adds no hint.
bool IsLocked(Enums::ID id) {
    if (!Stations::Instance) return false;
    for (const StationData* station : Stations::Instance->_stations)
        if (station && station->stationID == id)
            return station->stationState != Enums::State::unlocked;
    return false;
}
}  // namespace

PurchaseButtonFace::Look PurchaseButtonFace::LookOf(bool interactable, bool badgeShown,
                                                    const std::string& priceText) {
    // Tested first because RoadsManager also disables the button at MAX: disabled with "MAX" gives
    // Max, disabled with "250" gives Unavailable.
    if (priceText == kMax) return Look::Max;
    if (!interactable) return Look::Unavailable;
    return badgeShown ? Look::Advert : Look::Buy;
}

void PurchaseButtonFace::OnEnable() {
    Refresh();
}

void PurchaseButtonFace::LateUpdate() {
    Refresh();
}

void PurchaseButtonFace::Refresh() {
    if (!button) return;
    const bool badgeShown = badge && badge->activeSelf();
    look_ = LookOf(button->interactable, badgeShown, price ? price->text : std::string());
    // The face says it all: no half-transparent disabled tint over it.
    button->disabledColor = button->normalColor;
    const Colours& colours = look_ == Look::Buy      ? buy
                             : look_ == Look::Advert ? advert
                                                     : unavailable;
    if (engine::Image* face = button->face()) face->color = colours.face;
    for (engine::Label* label : {title, price, needs})
        if (label) label->color = colours.ink;

    needsText_ = look_ == Look::Max && unlockedBy ? unlockedBy() : std::string();
    if (needs) needs->text = needsText_;
    if (!price) return;
    // The resting height is read once, before any lift. Read again each frame, the lift would pile
    // up: 20, 6, -8 and so on.
    if (!restRead_) {
        priceRestY_ = price->transform().localPosition().y;
        restRead_ = true;
    }
    glm::vec3 at = price->transform().localPosition();
    at.y = needsText_.empty() ? priceRestY_ : priceRestY_ - kPriceLift;
    price->transform().SetLocalPosition(at);
}

std::string PurchaseButtonFace::NextRoadNeeds(const RoadsManager& roads) {
    const int next = roads.noOfUnlockedRoads;
    if (next < 0 || next >= static_cast<int>(roads.roads.size())) return "";
    const RoadsData& road = roads.roads[static_cast<size_t>(next)];
    std::vector<std::string> letters;
    // Both ends are checked, going station first, so two locked ones read like "needs C & D".
    for (Enums::ID id : {road.GoingStationID, road.CommingStationID})
        if (IsLocked(id)) letters.push_back(IDName(id));
    if (letters.empty()) return "";
    std::string text = "needs " + letters[0];
    if (letters.size() > 1) text += " & " + letters[1];
    return text;
}

std::string PurchaseButtonFace::MoreCarsNeed(const CarSpawnerManager& cars,
                                             const RoadsManager* roads) {
    if (!cars.isCarsMax || !roads) return "";
    const bool roadLeft = roads->noOfUnlockedRoads < static_cast<int>(roads->roads.size());
    return roadLeft ? "needs a road" : "";
}
