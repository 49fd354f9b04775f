#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/core/Engine.h"

namespace engine {

void ParticleSystem::Play() {
    live_.clear();
    time_ = 0;
    playing_ = true;
    ++playCount_;
    // The seed is fixed per system; mixing in the play count gives each play its own spread.
    rng_ = randomSeed ^ (static_cast<uint32_t>(playCount_) * 0x9E3779B9u);
    if (rng_ == 0) rng_ = 1;
    // The frame that started the burst has already run its time.
    playFrame_ = engine().time().frameCount();
    Burst();
}

void ParticleSystem::Stop() {
    playing_ = false;
    live_.clear();
}

bool ParticleSystem::isPlaying() const {
    return playing_ && (loop || time_ < duration);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (engine().time().frameCount() == playFrame_) return;
    Advance(engine().time().deltaTime());
}

void ParticleSystem::Advance(float dt) {
    if (!(dt > 0.0f)) return;
    for (Live& p : live_) p.age += dt;
    std::erase_if(live_, [this](const Live& p) { return p.age >= lifetime; });
    if (!playing_) return;
    time_ += dt;
    if (!loop || duration <= 0.0f) return;
    while (time_ >= duration) {
        time_ -= duration;
        Burst();
        // A long frame fires the missed bursts with their particles already aged.
        for (size_t i = live_.size() - static_cast<size_t>(std::max(burstCount, 0));
             i < live_.size(); ++i)
            live_[i].age = time_;
    }
    std::erase_if(live_, [this](const Live& p) { return p.age >= lifetime; });
}

float ParticleSystem::NextUnit() {
    // xorshift32: small, and the same on every standard library.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::Burst() {
    const float spread = glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f));
    const float minCos = std::cos(spread);
    for (int i = 0; i < burstCount; ++i) {
        // Uniform over the spherical cap around +Y.
        const float cosTheta = 1.0f - NextUnit() * (1.0f - minCos);
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = NextUnit() * glm::two_pi<float>();
        live_.push_back({{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)}, 0.0f});
    }
}

std::vector<Particle> ParticleSystem::particles() const {
    std::vector<Particle> out;
    out.reserve(live_.size());
    const glm::vec3 origin = transform().position();
    const glm::quat rotation = transform().rotation();
    for (const Live& p : live_) {
        const float fade = lifetime > 0.0f ? 1.0f - p.age / lifetime : 0.0f;
        glm::vec4 color = startColor;
        color.w *= std::clamp(fade, 0.0f, 1.0f);
        out.push_back({origin + rotation * (p.direction * (startSpeed * p.age)), color, startSize});
    }
    return out;
}

}  // namespace engine
