#include "game/boosts/AwardCoins.h"

#include <string>

#include "game/state/MoneyConverter.h"
#include "game/state/StoreKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Label.h"

double AwardCoins::awardCoinsNumber = 0;

namespace {
constexpr const char* kGiftWaitKey = StoreKeys::kGiftWait;
constexpr float kGiftWaitSeconds = 60.f;

void ShowDrone(engine::GameObject* drone, bool shown) {
    if (drone) drone->SetActive(shown);
}
}  // namespace

void AwardCoins::Start() {
    awardCoinsNumber = coins;
    const std::string label =
        "$" + engine::FormatGeneral(static_cast<float>(coins), MoneyConverter::DecimalSeparator());
    if (rewardBtnText) {
        rewardBtnText->text = label;
    } else {
        engine::Log::Warning("AwardCoins: no label on the cash reward button");
    }
    if (rewardDroneBtnText) {
        rewardDroneBtnText->text = label;
    } else {
        engine::Log::Warning("AwardCoins: no label on the drone button");
    }
    if (!droneCashReward) engine::Log::Warning("AwardCoins: no drone to show");

    if (engine().store().GetInt(kGiftWaitKey, 0) == 1) {
        ShowDrone(droneCashReward, true);
        return;
    }
    ShowDrone(droneCashReward, false);
    StartCoroutine(EnteryGiftWait());
}

void AwardCoins::OnDestroy() {
    // The sum belongs to this scene; a reward after it credits nothing.
    awardCoinsNumber = 0;
}

// The first game shows the drone only after a minute of play; the wait must
// pass within one scene, so the key is written only at its end.
engine::Routine AwardCoins::EnteryGiftWait() {
    co_await engine::WaitForSeconds{kGiftWaitSeconds};
    engine().store().SetInt(kGiftWaitKey, 1);
    ShowDrone(droneCashReward, true);
}
