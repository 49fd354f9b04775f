// PLACEHOLDER: replaced by the real popup in this change.
#include "game/boosts/Popup.h"

engine::Event<> Popup::FevermodeClaim;
void Popup::OnEnable() {}
void Popup::OnDisable() {}
void Popup::ShowPopup() {}
void Popup::ClaimReward() {}
void Popup::HidePopup() {}
void Popup::HidePopupAfterAd() {}
void Popup::ClaimButtonAnimationCompleteCallback(Enums::AdButtonType) {}
