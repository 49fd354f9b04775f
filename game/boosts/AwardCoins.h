#pragma once
#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

// The fixed cash sum of the reward button and the drone, their labels, and
// the drone's first-run wait.
class AwardCoins : public engine::Component {
public:
    // What a cash reward credits; copied from `coins` when this starts (0 before).
    static double awardCoinsNumber;

    engine::Label* rewardBtnText = nullptr;
    engine::Label* rewardDroneBtnText = nullptr;
    double coins = 0;
    engine::GameObject* droneCashReward = nullptr;

    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine EnteryGiftWait();
};
