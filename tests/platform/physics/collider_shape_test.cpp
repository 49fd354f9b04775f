/*
 * Tests collider geometry at two levels. Free shapes are built directly and passed to the overlap
 * and ray functions, with positions chosen just either side of contact. Colliders on objects are
 * then checked for how the transform and their own settings combine into a world shape. The layer
 * test works on names held in static state, so it restores them when it ends.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/ColliderShape.h"
#include "tests/platform/physics/PhysicsScene.h"

namespace engine::physics_test {
namespace {

// half is a half extent, so the default cube is 2 wide and spans -1 to 1 about its centre.
ColliderShape Cube(glm::vec3 center, glm::vec3 euler = {0, 0, 0}, float half = 1.f) {
    return ColliderShape::Box(center, glm::mat3_cast(EulerToQuat(euler)), glm::vec3(half));
}

struct OverlapCase {
    const char* what;
    ColliderShape a;
    ColliderShape b;
    bool overlap;
};

TEST(PhysicsShapeTest, OverlapOfBoxesAndSpheres) {
    const ColliderShape unit = Cube({0, 0, 0});
    // Contact counts as overlap. A cube turned by 45 degrees reaches 1.414 along x: at (2, 0, 2)
    // its bounds start at 0.586, inside the unit cube, yet the diagonal distance 2.828 exceeds
    // 1.414 + 1. At 1.6 it is 2.263 and they meet. For the sphere by the corner, offsets of 0.6
    // and 0.6 give 0.849, within radius 1, while 0.8 and 0.8 give 1.131.
    const OverlapCase cases[] = {
        {"faces touching", unit, Cube({2, 0, 0}), true},
        {"faces apart", unit, Cube({2.01f, 0, 0}), false},
        // The turned cube's bounds overlap the unit cube; only its own face separates them.
        {"turned cube clear of a corner", unit, Cube({2, 0, 2}, {0, 45, 0}), false},
        {"turned cube into a corner", unit, Cube({1.6f, 0, 1.6f}, {0, 45, 0}), true},
        // No face normal separates these two; only an edge-by-edge axis does.
        {"edges crossing apart", unit, Cube({2.15f, 2.15f, 0}, {45, 45, 0}), false},
        {"edges crossing into each other", unit, Cube({1.9f, 1.9f, 0}, {45, 45, 0}), true},
        {"sphere at a box corner", unit, ColliderShape::Sphere({1.6f, 1.6f, 0}, 1.f), true},
        {"sphere beside a box corner", unit, ColliderShape::Sphere({1.8f, 1.8f, 0}, 1.f), false},
        {"sphere at a turned box vertex", Cube({0, 0, 0}, {0, 0, 45}),
         ColliderShape::Sphere({1.6f, 0, 0}, 0.5f), true},
        {"sphere beside a turned box vertex", Cube({0, 0, 0}, {0, 0, 45}),
         ColliderShape::Sphere({2.f, 0, 0}, 0.5f), false},
        {"sphere inside a box", unit, ColliderShape::Sphere({0.2f, 0, 0}, 0.1f), true},
        {"spheres touching", ColliderShape::Sphere({0, 0, 0}, 1.f),
         ColliderShape::Sphere({0, 3, 0}, 2.f), true},
        {"spheres apart", ColliderShape::Sphere({0, 0, 0}, 1.f),
         ColliderShape::Sphere({0, 3.01f, 0}, 2.f), false},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap);
        // Asked both ways round, since a box against a sphere and a sphere against a box must
        // agree.
        EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap);
    }
}

TEST(PhysicsShapeTest, RayStartingOnTheSurfaceHitsAtZeroInsideMisses) {
    const ColliderShape box = Cube({0, 0, 0});
    const ColliderShape ball = ColliderShape::Sphere({0, 0, 0}, 1.f);
    for (const ColliderShape& s : {box, ball}) {
        SCOPED_TRACE(s.kind == ShapeKind::Box ? "box" : "sphere");
        // The start (0, 0, -1) lies on the cube's face and on the ball alike, so one set of
        // expectations fits both.
        const auto in = RaycastShape(s, {0, 0, -1}, {0, 0, 1}, 5.f);
        ASSERT_TRUE(in);
        EXPECT_EQ(in->distance, 0.f);
        EXPECT_NEAR(in->normal.z, -1.f, 1e-6f);
        EXPECT_FALSE(RaycastShape(s, {0, 0, -1}, {0, 0, -1}, 5.f));    // leaving
        EXPECT_FALSE(RaycastShape(s, {0, 0, -0.5f}, {0, 0, 1}, 5.f));  // inside
    }
}

class PhysicsColliderTest : public PhysicsScene {};

TEST_F(PhysicsColliderTest, WorldShapeFollowsPositionRotationScaleAndCenter) {
    GameObject& o = AddBox("box", {.position = {5, 0, 0}, .euler = {0, 90, 0}, .scale = {2, 3, 4}});
    auto& box = *o.GetComponent<BoxCollider>();
    // Set after the object was built, so worldShape has to reflect the current value. The offset
    // is scaled to (0, 0, 4), turned by 90 degrees to (4, 0, 0) and added to the position, giving
    // 9. The turn also swaps the extents, so the bounds reach 2 along x and 1 along z.
    box.center = {0, 0, 1};
    const ColliderShape shape = box.worldShape();
    EXPECT_NEAR(glm::length(shape.center - glm::vec3(9, 0, 0)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(shape.halfExtents - glm::vec3(1, 1.5f, 2)), 0.f, 1e-5f);
    const Bounds b = box.worldBounds();
    EXPECT_NEAR(glm::length(b.min - glm::vec3(7, -1.5f, -1)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(b.max - glm::vec3(11, 1.5f, 1)), 0.f, 1e-5f);

    GameObject& s = AddSphere("ball", {.position = {0, 1, 0}, .scale = {2, -3, 1}}, 0.5f);
    const ColliderShape sphere = s.GetComponent<SphereCollider>()->worldShape();
    // A sphere cannot stretch, so the largest scale by magnitude counts: |-3| * 0.5 = 1.5.
    EXPECT_FLOAT_EQ(sphere.radius, 1.5f);
    EXPECT_NEAR(glm::length(sphere.center - glm::vec3(0, 1, 0)), 0.f, 1e-6f);
}

TEST_F(PhysicsColliderTest, LayerNamesAndMasks) {
    struct Restore {
        // Layer names outlive a test, so the destructor resets them on whatever path the test
        // leaves by.
        ~Restore() { LayerMask::ResetLayerNames(); }
    } restore;
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::LayerToName(5), "UI");
    EXPECT_EQ(LayerMask::NameToLayer("Car"), -1);

    LayerMask::SetLayerName(8, "Car");
    LayerMask::SetLayerName(9, "Station");
    LogCapture logs;
    // Valid layers are 0 to 31, one for each bit of the mask, so 32 is refused with one logged
    // line.
    LayerMask::SetLayerName(32, "Nowhere");
    EXPECT_EQ(logs.Lines().size(), 1u);

    EXPECT_EQ(LayerMask::NameToLayer("Car"), 8);
    EXPECT_EQ(LayerMask::LayerToName(9), "Station");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    EXPECT_EQ(LayerMask::GetMask({"Car", "Station", "Unknown"}), (1 << 8) | (1 << 9));
    // 32 and -1 add nothing to the mask. Bit 31 is the sign bit of an int, so the expected value
    // is put together unsigned and then cast.
    EXPECT_EQ(LayerMask::GetMask({0, 8, 31, 32, -1}),
              static_cast<int>(1u | (1u << 8) | (1u << 31)));
    const LayerMask carLayer = LayerMask::GetMask({"Car"});
    EXPECT_TRUE(carLayer.Contains(8));
    EXPECT_FALSE(carLayer.Contains(9));
}

}  // namespace
}  // namespace engine::physics_test
