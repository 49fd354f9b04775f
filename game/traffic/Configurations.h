#pragma once
#include "platform/core/Component.h"

// Holder of the traffic speeds every car reads each frame.
class Configurations : public engine::Component {
public:
    static Configurations* Instance;

    float normalSpeed = 0;
    float fastSpeed = 0;
    float deltaSpeed = 0;
    float moveSpeed = 0;
    bool canPlayTrail = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
