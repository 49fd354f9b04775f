#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <span>
#include <unordered_map>
#include <vector>

#include "game/traffic/CarState.h"
#include "game/traffic/LaneMap.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/PhysicsWorld.h"

class CarMechanics;
class PathCreator;

// The frame of every car at once. While a car is enabled its driving state
// lives here, in arrays, and each frame first looks ahead for every moving
// car and then moves them all, as if each car had cast its look-ahead ray
// against the world as the physics step last measured it.
//
// What a car's ray can meet is found from where the cars stand: each path's
// cars are kept in driving order, and a precomputed map (LaneMap) says which
// stretches of which paths come within reach of a stretch, at stations and
// where paths cross. Only those cars are tested, each with the exact ray and
// box arithmetic of the physics world. Station volumes stay in the world; the
// map says along which stretch of a path a car may touch one, and the
// contacts begin and end at the physics step, as they would in the world.
//
// A car's transform is written only when something reads or changes it (the
// window's drawing, a merge, a test); the traffic keeps it otherwise.
class Traffic : public engine::Component,
                public engine::TransformSource,
                public engine::PhysicsWorld::OutsideBodies {
public:
    // The traffic of this engine, made on a kept object when the first car needs it.
    static Traffic& Of(engine::Engine& engine);

    Traffic();
    ~Traffic() override;

    void Update() override;
    // The two halves of Update, for benchmarks: every moving car looks ahead
    // (deciding, moving nothing), then every moving car moves as it decided.
    void LookAheadAll();
    void MoveAll();
    void OnDisable() override;
    void OnDestroy() override;

    // Called by CarMechanics.
    void Register(CarMechanics& car);
    void Unregister(CarMechanics& car);
    void MarkStarted(CarMechanics& car);
    void SetTrail(CarMechanics& car, bool on);
    float Distance(uint32_t id) const { return cars_[id].distance; }
    void SetDistance(uint32_t id, float value) { cars_[id].distance = value; }
    bool Switch(uint32_t id, CarBit bit) const { return (cars_[id].flags & bit) != 0; }
    void SetSwitch(uint32_t id, CarBit bit, bool on);
    PathCreator* Path(uint32_t id) const;
    void SetPath(uint32_t id, PathCreator* path);
    // Called by PathCreator before its path is replaced or it is destroyed, and after.
    void PathChanging(PathCreator& path);
    void PathChanged(PathCreator& path);

    size_t carCount() const { return live_; }
    // What the moving cars of the last frame did: free road, behind a car, standing.
    struct FrameCounts {
        uint32_t moving = 0;
        uint32_t free = 0;
        uint32_t following = 0;
        uint32_t standing = 0;
    };
    const FrameCounts& lastFrame() const { return lastFrame_; }
    const LaneMap& lanes() const { return map_; }

    // engine::TransformSource
    void Bring(engine::Transform& transform, uint32_t id) override;
    void Changed(uint32_t id, uint8_t parts) override;
    // engine::PhysicsWorld::OutsideBodies
    void StepBodies(engine::PhysicsWorld& world,
                    std::vector<engine::PhysicsWorld::OutsideContact>& events) override;
    void BodyJoined(engine::Collider& body) override;
    void BodyLeft(engine::Collider& body) override;

private:
    enum Flag : uint32_t {
        // kCarCanFollow, kCarCanTrigger and kCarSelectedForMerge take the low bits.
        kLive = 1u << 8,            // registered: the car is enabled
        kStarted = 1u << 9,         // its component has started, so it takes part in frames
        kHasBody = 1u << 10,        // its collider is enabled: rays and stations see it
        kRotation = 1u << 11,       // `rotation` holds the exact rotation of its pose
        kShape = 1u << 12,          // `shape` holds its box at its pose
        kStale = 1u << 13,          // the transform lags the pose (Bring writes it)
        kTrailOn = 1u << 14,        // its trail object is active
        kTransformed = 1u << 15,    // placed through its transform, as any scene object
        kCarTag = 1u << 16,         // tagged "Car": a ray that meets it slows down
        kDirty = 1u << 17,          // listed in dirty_: its transform was changed by others
        kListed = 1u << 18,         // in its lane's list (lane >= 0) or in free_
        kContactsKnown = 1u << 19,  // its contacts are those of its pose
        kHasTrail = 1u << 20,       // it has a trail object
    };
    enum Decision : uint8_t { kFree, kFollow, kStand };

    // What every frame reads, packed together; what the look-ahead's cuts read
    // of a car they meet comes first.
    struct Car {
        glm::vec3 position{0.f};  // of the pose the last physics step saw
        float radius = 0;         // how far from its position its box can get
        uint32_t flags = 0;
        int32_t layerBit = 0;
        int32_t lane = -1;                 // the lane whose point it stands on; -1 anywhere else
        float along = 0;                   // where it stands on `lane`, within the path's length
        glm::vec3 heading{0.f, 0.f, 1.f};  // what its exact rotation looks along there...
        float spread = 0;     // ...and how far the frame built from it can turn from that rotation
        uint32_t vertex = 0;  // its place on `lane`
        float t = 0;
        float reach = 0;       // how far from its position its ray can get
        glm::vec3 scale{1.f};  // lossy scale
        float distance = 0;    // distanceTravelled
        int32_t path = -1;     // the lane it drives (its _pathCreator)
        uint32_t slot = 0;     // in its lane's list, or in free_
        int32_t mask = 0;      // the layers its ray tests
        uint16_t geometry = 0;
        uint8_t decision = kFree;
        uint8_t contacts = 0;                        // station volumes it touches
        LaneMap::TriggerRef contact{0, 0};           // the one, when it touches one
        const engine::GameObject* object = nullptr;  // volumes on its own object are no contacts
    };
    // A car template's look-ahead point and box, shared by its copies.
    struct Geometry {
        glm::vec3 eye{0.f};  // local to the car
        glm::quat eyeRotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 forward{0.f, 0.f, 1.f};  // the ray, in the car's frame
        // How far behind the car, along its heading, its ray can get at a scale from 0 to 1.
        float rayBack = 0;
        glm::vec3 boxCenter{0.f};
        glm::vec3 boxSize{0.f};
        bool operator==(const Geometry&) const = default;
    };
    // What only some frames read.
    struct Link {
        CarMechanics* car = nullptr;
        engine::Transform* transform = nullptr;
        engine::Collider* body = nullptr;
        engine::GameObject* trail = nullptr;
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        engine::ColliderShape shape;
        uint8_t dirtyParts = 0;
        std::vector<LaneMap::TriggerRef> contacts;  // when it touches more than one
    };

    uint32_t NewSlot();
    void ReadPose(uint32_t id);
    void ReadGeometry(uint32_t id);
    void MakeFree(uint32_t id);
    void StandOnLane(uint32_t id, int32_t lane, const engine::VertexPath::Place& place);
    void Unlist(uint32_t id);
    void MarkUnsorted(int32_t lane);
    void UpdateExtents(uint32_t id);
    int32_t LaneOf(PathCreator* path);
    const glm::quat& RotationOf(uint32_t id);
    const engine::ColliderShape& ShapeOf(uint32_t id);
    engine::ColliderShape BoxOnLane(const Car& c) const;
    engine::ColliderShape BoxOnLane(const Car& c, const glm::quat& rotation) const;
    void ApplyDirty();
    void SortLanes();

    void LookAhead(uint32_t id);
    // A car on a lane turned as its heading says: its ray and its box, made
    // once a frame for every pair the look-ahead's cuts weigh it in.
    struct Nominal {
        uint32_t frame = 0;   // the look-ahead pass its frame and ray were made in
        uint32_t box = 0;     // and its box
        bool turned = false;  // false: no frame looks along its heading
        glm::mat3 axes{1.f};
        glm::vec3 origin{0.f};
        glm::vec3 dir{0.f};
        glm::vec3 centre{0.f};
        glm::vec3 half{0.f};
    };
    const Nominal& NominalOf(uint32_t id);
    const Nominal& NominalBoxOf(uint32_t id);
    // How far the exact ray of `id` and the exact box of `other` can lie from
    // their nominal ones, with `slack` for the rounding of the exact tests.
    float NominalGrow(uint32_t id, uint32_t other, float slack) const;
    bool MissesNearly(uint32_t id, uint32_t other, float slack);
    bool MeetsSurely(uint32_t id, uint32_t other, float slack);
    template <class F>
    void ForEachCandidateOnLane(uint32_t id, F&& visit) const;
    template <class F>
    void ForEachCandidateNear(const glm::vec3& origin, uint32_t id, F&& visit) const;
    template <class F>
    void ForEachFreeNear(const glm::vec3& p, float reach, F&& visit) const;
    void FileFreeCars();
    static uint64_t FreeKey(const glm::ivec3& cell);
    void Move(uint32_t id, float moveSpeed, float deltaSpeed, float dt);
    void StepTrails(bool allowed);
    void FindContacts(uint32_t id, uint32_t stretch, engine::PhysicsWorld& world,
                      std::vector<engine::PhysicsWorld::OutsideContact>& events);
    void DropContacts(uint32_t id);
    // The station volumes a car touched at the last step. The one of a car that
    // touches one is kept in its hot record, since a car at a station asks every step.
    std::span<const LaneMap::TriggerRef> ContactsOf(uint32_t id) const;
    void SetContacts(uint32_t id, std::vector<LaneMap::TriggerRef>& touching);
    void DetachAll();

    const Geometry& GeometryOf(const Car& c) const { return geometries_[c.geometry]; }

    std::vector<Car> cars_;
    std::vector<Link> links_;
    std::vector<Geometry> geometries_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> free_;  // live cars standing off every lane
    struct FreeCell {
        uint64_t key;
        uint32_t id;
    };
    static constexpr size_t kFewFree = 32;
    static constexpr float kFreeCell = 8.f;
    std::vector<FreeCell> freeGrid_;  // free_ by cell, while there are many
    float freeRadius_ = 0;
    std::vector<uint32_t> dirty_;  // cars whose transforms others changed since the last step
    std::vector<uint32_t> movers_;
    std::vector<Nominal> nominals_;  // by car
    // The car each car last surely followed, tried first the next frame: while
    // it is still surely in the ray's way, and every body a ray can meet is a
    // car, nothing else could change the decision.
    std::vector<uint32_t> leaders_;  // by car; LaneMap::kNoCar for none
    bool FollowsStill(uint32_t id, float slack);
    uint32_t untagged_ = 0;  // live cars with a body but not tagged "Car", this pass
    uint32_t lookAheadPass_ = 0;
    std::vector<uint32_t> found_;                // scratch of one look-ahead
    std::vector<LaneMap::TriggerRef> touching_;  // scratch of one car's contacts
    std::vector<int32_t> unsorted_;              // lanes to sort
    struct LaneMove {
        // kGone: its path was destroyed; kStay: it has no path to place on.
        enum How : uint8_t { kGone, kStay, kByTransform, kOnVertices } how = kGone;
        const engine::VertexPath* vertices = nullptr;  // kOnVertices only
    };
    std::vector<LaneMove> laneMoves_;  // made with the frame's movers, read by their moves
    // Where each lane's first and last cars stand, for the look-ahead's searches.
    struct LaneSpan {
        float first;
        float last;
    };
    std::vector<LaneSpan> laneSpans_;
    std::unordered_map<const engine::Collider*, uint32_t> bodies_;
    LaneMap map_;
    engine::PhysicsWorld* world_ = nullptr;
    uint64_t triggerVersion_ = ~0ull;
    uint64_t mapVersion_ = ~0ull;
    size_t live_ = 0;
    FrameCounts lastFrame_;
    size_t trailsOn_ = 0;
    int32_t solidMask_ = 0;  // the layers some car's ray tests
};
