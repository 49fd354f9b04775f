#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

class CameraManager;
namespace engine {
class Transform;
}

// Builds a road up piece by piece each time its object is shown: every piece
// drops from above, lands with a particle and a sound, swells and settles.
// When the last piece has started the camera goes back to the player.
class RoadUnlockEffect : public engine::Component {
public:
    static constexpr float kDropHeight = 7.f;
    static constexpr float kDropTime = 0.13f;
    static constexpr float kPieceInterval = 0.2f;

    // Groups of pieces in build order; a group's pieces are its direct children.
    std::vector<engine::Transform*> parentRoad;
    CameraManager* cameraManager = nullptr;
    // Set for roads restored at scene start: they replay the build-up silently.
    bool isAlreadyUnlocked = false;

    void OnEnable() override;
    void DoRoadEnableEffect();

private:
    engine::Routine BuildUp();
    void DropPiece(engine::Transform& piece);
    void Land(engine::Transform& piece, glm::vec3 finalScale);
};
