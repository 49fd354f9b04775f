#pragma once
#include "platform/core/Component.h"

namespace engine {
class ParticleSystem;
}

// The sparkle played when an advert button flies in.
class ParticleButton : public engine::Component {
public:
    engine::ParticleSystem* particle = nullptr;
    void PlayParticle();
};
