#pragma once
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

class CarSpawnerManager;
class RoadsManager;
namespace engine {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace engine

// Gives a purchase button the face of what a press on it does: buy with
// coins, watch an advert for it, nothing yet (short of coins during the
// tutorial), or nothing more (MAX), with a short line under a MAX that some
// other purchase unlocks. It reads what the button's manager last set (the
// button's interactable flag, the advert badge, the price label), so the
// managers keep their own rules and only this decides the look.
class PurchaseButtonFace : public engine::Component {
public:
    enum class Look { Buy = 0, Advert = 1, Unavailable = 2, Max = 3 };
    struct Colours {
        glm::vec4 face{1.f};
        glm::vec4 ink{0.f, 0.f, 0.f, 1.f};
    };

    engine::Button* button = nullptr;
    engine::GameObject* badge = nullptr;  // the play-advert badge the manager shows
    engine::Label* title = nullptr;
    engine::Label* price = nullptr;
    engine::Label* needs = nullptr;    // the line under a locked MAX
    Colours buy, advert, unavailable;  // a MAX looks unavailable
    // What unlocks a MAX ("needs C"); empty when nothing does, as when all is bought.
    std::function<std::string()> unlockedBy;

    static Look LookOf(bool interactable, bool badgeShown, const std::string& priceText);
    Look look() const { return look_; }
    const std::string& needsText() const { return needsText_; }

    void OnEnable() override;
    void LateUpdate() override;

    // What the next road waits for: "needs C" while one of its stations is
    // locked; empty once every road is bought.
    static std::string NextRoadNeeds(const RoadsManager& roads);
    // What more cars wait for: "needs a road" before the first road, and at
    // the car cap while a road is left to buy (each road raises the cap).
    static std::string MoreCarsNeed(const CarSpawnerManager& cars, const RoadsManager* roads);

private:
    void Refresh();

    Look look_ = Look::Buy;
    std::string needsText_;
    float priceRestY_ = 0.f;
    bool restRead_ = false;
};
