// PLACEHOLDER: replaced by the real component in this change.
#include "game/boosts/AwardCoins.h"

float AwardCoins::awardCoinsNumber = 0;
void AwardCoins::Start() { awardCoinsNumber = coins; }
void AwardCoins::OnDestroy() {}
engine::Routine AwardCoins::EnteryGiftWait() { co_return; }
