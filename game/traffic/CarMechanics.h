#pragma once
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class PathCreator;
class StationData;
namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// A car: drives its path, slows behind another car, stands before anything
// else, and pays at every station it enters before taking a new path there.
class CarMechanics : public engine::Component {
public:
    static constexpr float kLookAhead = 3.1f;
    static constexpr float kDepartureStep = 0.25f;
    static constexpr float kShrinkTime = 0.5f;

    engine::GameObject* trail = nullptr;
    engine::Ref<PathCreator> _pathCreator;
    int _level = 1;
    float distanceTravelled = 0;
    bool canFollow = false;
    float _money = 1.0f;
    bool cantrigger = false;
    int layer = 0;  // layer mask of the look-ahead ray
    engine::Transform* RaycastPoint = nullptr;
    bool selectedForMerge = false;
    int pathCounter = 0;

    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    std::pair<float, PathCreator*> GetPathInfo() const;
    void SetPathInfo(float distance, PathCreator* path);
    void OnMerge();
    void GiveNewPathToCar(StationData& station);

private:
    engine::Collider* body_ = nullptr;  // its own collider, which its look-ahead skips
    void Move();
    void UpdateTrail();
    void SetTrailActive(bool value);
    engine::Routine CanTrigger(float seconds);
    engine::Routine CanFollow(float seconds);
    engine::Routine ActiveTrail(float seconds);
};
