#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"

namespace engine {

// One particle as the renderer draws it.
struct Particle {
    glm::vec3 position;  // world
    glm::vec4 color;     // start colour, alpha fading to 0 over the lifetime
    float size;
};

// A burst effect: Play throws `burstCount` particles out from the object's
// position, in a cone around its up axis, once per `duration` (again every
// `duration` seconds when looping). Particles move with the object, fly at
// `startSpeed` and fade out over `lifetime`. Runs on scaled time. The spread
// comes from a fixed seed, so every run of the game draws the same bursts.
class ParticleSystem : public Component {
public:
    float duration = 1.0f;  // main duration, seconds
    bool loop = false;
    bool playOnAwake = false;  // plays when enabled
    glm::vec4 startColor{1.0f};
    int burstCount = 20;
    float startSpeed = 5.0f;
    float startSize = 0.5f;
    float lifetime = 1.0f;
    float spreadAngle = 180.0f;  // half-angle of the cone in degrees; 180 is a sphere
    uint32_t randomSeed = 0x1F2E3D4Cu;

    // Starts over: clears what is on screen and fires a new burst.
    void Play();
    // Stops emitting and clears the particles.
    void Stop();
    // Emitting: from Play until `duration` has run, for ever when looping.
    bool isPlaying() const;
    int playCount() const { return playCount_; }
    // Seconds since Play (within the current cycle when looping).
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(live_.size()); }
    std::vector<Particle> particles() const;

    void OnEnable() override;
    void Update() override;

private:
    struct Live {
        glm::vec3 direction;  // local, unit
        float age;
    };
    void Burst();
    void Advance(float dt);
    float NextUnit();  // [0, 1)

    std::vector<Live> live_;
    float time_ = 0;
    bool playing_ = false;
    int playCount_ = 0;
    uint32_t rng_ = 0;
    uint64_t playFrame_ = 0;
};

}  // namespace engine
