#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "platform/camera/CameraPose.h"
#include "platform/core/Object.h"
#include "platform/physics/Ray.h"

namespace engine {

class VirtualCamera;

// The main camera: shows the live virtual camera, the enabled one with the
// highest priority (on a tie the one whose priority was set last, then the
// one enabled last). When the live camera changes the view eases from where
// it was to the new camera over `blendTime` seconds of unscaled time; the
// first camera cuts in. Screen points have their origin at the top left.
class CameraBrain {
public:
    float blendTime = 2.0f;
    // Called when the live camera changes; `to` is null when none is left.
    std::function<void(VirtualCamera* from, VirtualCamera* to)> onCameraActivated;

    void Update(float unscaledDeltaTime);

    bool IsBlending() const { return blending_; }
    VirtualCamera* ActiveCamera() const { return active_.get(); }
    CameraPose OutputPose() const { return output_; }

    Ray ScreenPointToRay(glm::vec2 screenPoint, glm::vec2 screenSize = {720, 1280}) const;
    // x, y in pixels; z is the depth along the view, <= 0 for points behind it.
    glm::vec3 WorldToScreenPoint(glm::vec3 world, glm::vec2 screenSize = {720, 1280}) const;

    // Called by VirtualCamera when it is enabled and disabled.
    void Register(VirtualCamera& camera);
    void Unregister(VirtualCamera& camera);
    int cameraCount() const { return static_cast<int>(cameras_.size()); }

private:
    struct Entry {
        Ref<VirtualCamera> camera;
        uint64_t enabledOrder;
    };
    VirtualCamera* ChooseLive() const;
    // True when a blend started.
    bool Activate(VirtualCamera* live);

    std::vector<Entry> cameras_;
    uint64_t enables_ = 0;
    Ref<VirtualCamera> active_;
    bool hadActive_ = false;
    bool hasOutput_ = false;
    bool blending_ = false;
    float blendElapsed_ = 0;
    CameraPose blendFrom_;
    CameraPose output_;
};

}  // namespace engine
