#pragma once
#include <utility>

#include "game/traffic/CarState.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class PathCreator;
class StationData;
namespace engine {
class Collider;
class GameObject;
class Transform;
}  // namespace engine

// A car: drives its path, slows behind another car, stands before anything
// else, and pays at every station it enters before taking a new path there.
// While it is enabled its driving state lives in the Traffic's arrays, which
// move every car of the frame at once; its fields read and write that state.
class CarMechanics : public engine::Component {
public:
    static constexpr float kLookAhead = 3.1f;
    static constexpr float kDepartureStep = 0.25f;
    static constexpr float kShrinkTime = 0.5f;

    engine::GameObject* trail = nullptr;
    CarPath _pathCreator{link_};
    int _level = 1;
    CarDistance distanceTravelled{link_};
    CarSwitch canFollow{link_, kCarCanFollow};
    float _money = 1.0f;
    CarSwitch cantrigger{link_, kCarCanTrigger};
    int layer = 0;  // layer mask of the look-ahead ray
    engine::Transform* RaycastPoint = nullptr;
    CarSwitch selectedForMerge{link_, kCarSelectedForMerge};
    int pathCounter = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

    std::pair<float, PathCreator*> GetPathInfo() const;
    void SetPathInfo(float distance, PathCreator* path);
    void OnMerge();
    void GiveNewPathToCar(StationData& station);

    // The collider the car's body is, kept out of the physics world: the
    // traffic tests it. Null when the car has none.
    engine::Collider* body() const { return body_; }
    bool started() const { return started_; }
    void SetTrailActive(bool value);

private:
    friend class Traffic;

    CarLink link_;
    engine::Collider* body_ = nullptr;
    bool started_ = false;
    engine::Ref<StationData> waitingAt_;  // the station it waits at to leave, if any
    void LeaveStation();
    engine::Routine CanTrigger(float seconds);
    engine::Routine CanFollow(float seconds);
    engine::Routine ActiveTrail(float seconds);
};
