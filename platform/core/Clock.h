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
    // The app is covered (a full-screen advert), as a phone pauses it: from the
    // next frame on, scaled time stands still while real time goes on. The time
    // scale itself is kept.
    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    // Starts a new frame that lasts `unscaledSeconds` of real time.
    void Advance(float unscaledSeconds) {
        if (!(unscaledSeconds >= 0)) unscaledSeconds = 0;  // also rejects NaN
        unscaledDeltaTime_ = unscaledSeconds;
        deltaTime_ = paused_ ? 0.f : unscaledSeconds * timeScale_;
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
    bool paused_ = false;
};

}  // namespace engine
