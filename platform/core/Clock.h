#pragma once
#include <cstdint>

namespace engine {

// The frame clock. Scaled time drives waits, tweens and game logic; unscaled
// time drives camera blends and anything that must ignore the time scale.
class Clock {
public:
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    uint64_t frameCount() const { return frameCount_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Starts a new frame that lasts `unscaledSeconds` of real time.
    void Advance(float unscaledSeconds) {
        if (!(unscaledSeconds >= 0)) unscaledSeconds = 0;  // also rejects NaN
        unscaledDeltaTime_ = unscaledSeconds;
        deltaTime_ = unscaledSeconds * timeScale_;
        time_ += deltaTime_;
        unscaledTime_ += unscaledSeconds;
        ++frameCount_;
    }

private:
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    double time_ = 0;
    double unscaledTime_ = 0;
    uint64_t frameCount_ = 0;
    int targetFrameRate_ = -1;
};

}  // namespace engine
