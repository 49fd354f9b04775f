/*
 * Builds small scenes for rendering tests without any scene file. The struct owns the engine, and
 * its helpers create an object, place it, attach components and return a reference into that
 * engine, so the results must not outlive the struct. Graphics go under the transform that
 * AddCanvas returns, and a test with a camera settles the scene for one tick before drawing.
 */
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "platform/camera/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/render/BoxRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace engine::testing {

inline constexpr float kFrame = 1.f / 60.f;

// A small world and HUD built by hand: a camera, boxes, a canvas at the
// screen origin with elements placed by their top-left corner.
struct SdlTestScene {
    Engine engine;

    VirtualCamera& AddCamera(glm::vec3 position, glm::vec3 lookAt, float fov = 60.f) {
        GameObject& o = engine.CreateObject("Camera");
        o.transform().SetPosition(position);
        // Only the direction from position to lookAt matters, so the two points must differ.
        o.transform().SetRotation(LookRotation(lookAt - position));
        auto& camera = o.AddComponent<VirtualCamera>();
        camera.fieldOfView = fov;
        return camera;
    }

    BoxRenderer& AddBox(const std::string& name, glm::vec3 position, glm::vec3 size,
                        glm::vec4 color) {
        GameObject& o = engine.CreateObject(name);
        o.transform().SetPosition(position);
        auto& box = o.AddComponent<BoxRenderer>();
        box.size = size;
        box.color = color;
        return box;
    }

    Transform& AddCanvas() {
        GameObject& o = engine.CreateObject("Canvas");
        o.AddComponent<Canvas>();
        return o.transform();
    }

    template <class T>
    T& AddGraphic(const std::string& name, Transform& parent, Rect r) {
        GameObject& o = engine.CreateObject(name, &parent);
        o.transform().SetLocalPosition({r.x, r.y, 0.f});
        auto& rt = o.AddComponent<RectTransform>();
        // With the pivot at zero the local position is the top-left corner, so r can be given in
        // plain screen coordinates.
        rt.pivot = {0.f, 0.f};
        rt.sizeDelta = r.size();
        return o.AddComponent<T>();
    }

    // Lets the camera brain pick up the camera.
    void Settle() { engine.Tick(kFrame); }
};

}  // namespace engine::testing
