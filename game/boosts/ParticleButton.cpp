/*
 * Starts the particle effect, or does nothing when none is set.
 */
#include "game/boosts/ParticleButton.h"

#include "platform/particles/ParticleSystem.h"

void ParticleButton::PlayParticle() {
    if (particle) particle->Play();
}
