#pragma once
#include "game/Enums.h"

namespace engine {
class Button;
}
class ParticleButton;
class UIManager;

// The three offer popups over their dimmed backdrop, and the fly-in of the
// advert buttons they offer.
class OfferPopups {
public:
    explicit OfferPopups(UIManager& hud) : hud_(hud) {}

    void Show(Enums::PopupType popupType);
    void ShowParent();
    void HideParent();
    engine::Button* AdButtonOf(Enums::AdButtonType type) const;
    void AnimateIn(Enums::AdButtonType adButton);
    void Animate(engine::Button* button, Enums::AdButtonType adButton);

private:
    ParticleButton* ParticleOf(Enums::AdButtonType type) const;

    UIManager& hud_;
};
