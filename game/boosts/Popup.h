#pragma once
#include <glm/glm.hpp>

#include "game/Enums.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace engine {
class Button;
class Transform;
}  // namespace engine

// One offer popup: Claim watches a rewarded video and grants the boost once
// the HUD advert button has flown in; No thanks just closes. Either way the
// popup shrinks and flies to `targetButton`.
class Popup : public engine::Component {
public:
    // Raised when the fever popup is answered (Claim pressed, or No thanks finished).
    static engine::Event<> FevermodeClaim;

    engine::Button* ClaimButton = nullptr;
    engine::Button* noThanksButton = nullptr;
    engine::Transform* targetButton = nullptr;
    Enums::AdButtonType adButtonType = Enums::AdButtonType::FeverModeButton;

    void OnEnable() override;
    void OnDisable() override;

    void ShowPopup();
    void ClaimReward();
    void HidePopup();
    void HidePopupAfterAd();
    void ClaimButtonAnimationCompleteCallback(Enums::AdButtonType type);
    // Between the Claim video's end and the grant at its button's fly-in.
    bool isWaitingForFlyIn() const { return waitingForFlyIn_; }

private:
    // Clears the backdrop unless another popup is still open.
    void ClearBackdrop();
    // Shrinks towards `targetButton`, then calls `arrived`.
    void FlyToTarget(void (Popup::*arrived)());
    void ArriveDeclined();
    void ArriveAfterAd();
    void Grant();

    int claimListener_ = 0;
    int noThanksListener_ = 0;
    // The buttons the two listeners were added to, so a later binding can take them off.
    engine::Ref<engine::Button> boundClaimButton_;
    engine::Ref<engine::Button> boundNoThanksButton_;
    // Between a Claim video's end and the first fly-in notice.
    bool waitingForFlyIn_ = false;
    // From the first answer that closes the popup until it is shown again: later presses
    // of Claim or No thanks are ignored, so a close runs once.
    bool closing_ = false;
    // Where the popup sits when it is first shown; every later show starts there again.
    bool homeKnown_ = false;
    glm::vec3 home_{0.f};
};
