/*
 * Fixes what ray and sphere queries return: the nearest hit with its point and normal, the ordered
 * list of all hits, the layer and trigger filters, and the answer to unusable input. A test places
 * shapes whose faces are easy to work out, brings the world up to date and compares with those
 * numbers. Longer groups run through tables, with a trace that tells which row failed. Two tests
 * also settle when a change counts: deactivating a collider works at once, while moving one waits
 * for the next step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "tests/platform/physics/PhysicsScene.h"

namespace engine::physics_test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Every ordered comparison with NaN is false, so a test such as "reach <= 0" does not catch it;
// that is why it has rows of its own below.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kCars = 8;
constexpr int kWalls = 9;

class RaycastTest : public PhysicsScene {};

// Given unit boxes along +z: a trigger at 2 and a car at 5 (car layer), a wall
// at 3 (wall layer), another car at 8; when a ray is cast from the origin along
// +z; then the nearest collider that the mask and trigger flag let through is hit.
TEST_F(RaycastTest, HitsTheNearestColliderTheMaskAndTriggerFlagAllow) {
    // Unit boxes have their near face half a unit before the centre, so the hits lie at 1.5, 2.5,
    // 4.5 and 7.5. These values are exact in float, which lets a reach of exactly 4.5 be tested.
    AddBox("trigger", {.position = {0, 0, 2}, .layer = kCars, .trigger = true});
    AddBox("wall", {.position = {0, 0, 3}, .layer = kWalls});
    AddBox("car", {.position = {0, 0, 5}, .layer = kCars});
    AddBox("far car", {.position = {0, 0, 8}, .layer = kCars});
    Frame();

    struct Case {
        int mask;
        bool hitTriggers;
        float maxDistance;
        const char* expected;  // null: no hit
        float distance;
    };
    const Case cases[] = {
        {LayerMask::GetMask({kCars}), false, 100.f, "car", 4.5f},  // wall is nearer but masked out
        {LayerMask::GetMask({kWalls}), false, 100.f, "wall", 2.5f},
        {LayerMask::Everything, false, 100.f, "wall", 2.5f},  // trigger skipped
        {LayerMask::Everything, true, 100.f, "trigger", 1.5f},
        {LayerMask::GetMask({kCars}), true, 100.f, "trigger", 1.5f},
        {LayerMask::GetMask({kCars}), false, 4.f, nullptr, 0.f},  // car beyond reach
        {LayerMask::GetMask({kCars}), false, 4.5f, "car", 4.5f},  // reach is inclusive
        {LayerMask::GetMask({kCars, kWalls}), false, kInf, "wall", 2.5f},
        {LayerMask::Nothing, true, 100.f, nullptr, 0.f},
        {LayerMask::GetMask({3}), true, 100.f, nullptr, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " triggers " << c.hitTriggers
                                        << " reach " << c.maxDistance);
        const auto hit =
            physics().Raycast({0, 0, 0}, {0, 0, 1}, c.maxDistance, c.mask, c.hitTriggers);
        // Rows without a name must stop here: what follows reads the hit and compares its name
        // with a string that may not be null.
        if (!c.expected) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->gameObject().name, c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-5f);
        // The ray starts at the origin along +z, so the hit's z equals its distance, and the face
        // it meets looks back along -z.
        EXPECT_NEAR(hit->point.z, c.distance, 1e-5f);
        EXPECT_NEAR(hit->normal.z, -1.f, 1e-5f);
    }
}

// A long box (1 x 1 x 4) turned a quarter about y lies across the ray's path;
// a cube of edge 2 turned 45 degrees shows a corner to the ray.
TEST_F(RaycastTest, BoxesAreHitWhereTheirRotationAndScalePutThem) {
    struct Case {
        const char* what;
        Placement box;
        glm::vec3 size;
        float rayX;
        std::optional<float> distance;
        glm::vec3 normal;
    };
    // Turned by 45 degrees, the cube points an edge at the ray, half a diagonal (1.414) before its
    // centre, at z = 8.586. From there each face recedes by one unit per unit of x, so x = 1.2
    // hits at 9.786, and x = 1.5 passes beside it.
    const float corner = 10.f - std::sqrt(2.f);
    const float diag = std::sqrt(0.5f);
    // Turned by 90 degrees, the box of length 4 covers x from -2 to 2, so 1.5 hits and 2.5 misses;
    // unturned it covers only -0.5 to 0.5. The plate's zero side ends up along the ray, so its
    // face is at the centre, z = 10.
    const Case cases[] = {
        {"long box across",
         {.position = {0, 0, 10}, .euler = {0, 90, 0}},
         {1, 1, 4},
         1.5f,
         9.5f,
         {0, 0, -1}},
        {"long box across, past its end",
         {.position = {0, 0, 10}, .euler = {0, 90, 0}},
         {1, 1, 4},
         2.5f,
         std::nullopt,
         {}},
        {"long box unturned, beside it",
         {.position = {0, 0, 10}},
         {1, 1, 4},
         1.5f,
         std::nullopt,
         {}},
        {"diamond face",
         {.position = {0, 0, 10}, .euler = {0, 45, 0}},
         {2, 2, 2},
         1.2f,
         corner + 1.2f,
         {diag, 0, -diag}},
        {"diamond other face",
         {.position = {0, 0, 10}, .euler = {0, 45, 0}},
         {2, 2, 2},
         -0.5f,
         corner + 0.5f,
         {-diag, 0, -diag}},
        {"diamond, beside its corner",
         {.position = {0, 0, 10}, .euler = {0, 45, 0}},
         {2, 2, 2},
         1.5f,
         std::nullopt,
         {}},
        {"stretched cube",
         {.position = {0, 0, 10}, .scale = {4, 1, 1}},
         {1, 1, 1},
         1.5f,
         9.5f,
         {0, 0, -1}},
        {"zero-thickness plate",
         {.position = {0, 0, 10}, .euler = {0, 90, 0}},
         {0, 1, 6},
         2.f,
         10.f,
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& box = AddBox("box", c.box, c.size);
        // Queries use placements the world has already taken in, so the new box has to be synced
        // before the cast.
        physics().SyncTransforms();
        const auto hit = physics().Raycast({c.rayX, 0, 0}, {0, 0, 1}, 100.f);
        ASSERT_EQ(hit.has_value(), c.distance.has_value());
        if (hit) {
            EXPECT_NEAR(hit->distance, *c.distance, 1e-4f);
            EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.f, 1e-4f);
        }
        // The boxes of all rows stand around the same spot; this one must be gone before the next
        // row's ray is cast.
        engine.DestroyImmediate(box);
    }
}

TEST_F(RaycastTest, ChildBoxFollowsItsParentsRotation) {
    GameObject& parent = engine.CreateObject("parent");
    parent.transform().SetPosition({0, 0, 10});
    parent.transform().SetEulerAngles({0, 90, 0});
    {
        Engine::BuildScope scope(engine);
        GameObject& child = engine.CreateObject("child", &parent.transform());
        child.transform().SetLocalPosition({0, 0, 0});
        // The child has no rotation of its own. Only the parent's quarter turn lays the long side
        // along x, from -2 to 2; without it the box would end at 0.5 and the ray at 1.5 would
        // miss.
        child.AddComponent<BoxCollider>().size = {1, 1, 4};
    }
    Frame();
    const auto hit = physics().Raycast({1.5f, 0, 0}, {0, 0, 1}, 100.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject().name, "child");
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4f);
}

TEST_F(RaycastTest, SphereIsHitOnItsSurfaceWithAnOutwardNormal) {
    AddSphere("ball", {.position = {0, 0, 10}, .scale = {1, 3, 1}},
              1.f);  // radius 3 from the largest axis
    Frame();
    // The direction has length 2, yet the distance is expected in world units: 10 - 3 = 7, not
    // half of that.
    const auto hit = physics().Raycast(Ray({0, 0, 0}, {0, 0, 2}), 100.f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 7.f, 1e-4f);
    EXPECT_NEAR(glm::length(hit->normal - glm::vec3(0, 0, -1)), 0.f, 1e-4f);

    // At x = 2.9 on a radius of 3, the normal's x part is 2.9 / 3 = 0.967. The ray at 3.1 passes
    // outside.
    const auto grazing = physics().Raycast({2.9f, 0, 0}, {0, 0, 1}, 100.f);
    ASSERT_TRUE(grazing);
    EXPECT_GT(grazing->normal.x, 0.9f);
    EXPECT_FALSE(physics().Raycast({3.1f, 0, 0}, {0, 0, 1}, 100.f));
}

// As in common engines: the collider that holds the ray's origin is not hit,
// so a car's ray may start inside its own body and still see the car ahead.
TEST_F(RaycastTest, ColliderThatHoldsTheOriginIsNotHit) {
    // The body covers z from -2 to 2 and the bumper -0.5 to 1.5, so the origin at z = 1 is inside
    // both. The car ahead has its face at 3.5, which is 2.5 away.
    AddBox("own body", {.position = {0, 0, 0}}, {2, 2, 4});
    AddSphere("own bumper", {.position = {0, 0, 0.5f}}, 1.f);
    AddBox("car ahead", {.position = {0, 0, 4}});
    Frame();
    const auto hit = physics().Raycast({0, 0, 1}, {0, 0, 1}, 3.1f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject().name, "car ahead");
    EXPECT_NEAR(hit->distance, 2.5f, 1e-5f);

    // Going backwards, the ray leaves the body at z = -2 after 3 units, within its reach: leaving
    // a collider does not count as a hit either.
    EXPECT_FALSE(physics().Raycast({0, 0, 1}, {0, 0, -1}, 3.1f));
}

TEST_F(RaycastTest, DegenerateRaysHitNothingAndUnlimitedRaysReachFar) {
    AddBox("far", {.position = {0, 0, 5000}}, {10, 10, 10});
    AddBox("near", {.position = {0, 0, 5}});
    Frame();
    struct Case {
        glm::vec3 origin;
        glm::vec3 direction;
        float maxDistance;
        bool hits;
    };
    // Zero, NaN and infinite directions have no unit form, and a reach of zero, below zero or NaN
    // covers no distance. 1e-9 can still be normalised, since its square of 1e-18 is well within
    // float range.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 100.f, false},
        {{0, 0, 0}, {0, 0, kNaN}, 100.f, false},
        {{0, 0, 0}, {0, 0, kInf}, 100.f, false},
        {{kNaN, 0, 0}, {0, 0, 1}, 100.f, false},
        {{0, 0, 0}, {0, 0, 1}, 0.f, false},
        {{0, 0, 0}, {0, 0, 1}, -1.f, false},
        {{0, 0, 0}, {0, 0, 1}, kNaN, false},
        {{0, 0, 0}, {0, 0, 1e-9f}, 100.f, true},  // tiny but usable
        {{3, 0, 0}, {0, 0, 1}, kInf, true},       // misses "near", reaches "far"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.z << " reach " << c.maxDistance);
        // Both kinds of query must reject the same input, so each row is put to both.
        EXPECT_EQ(physics().Raycast(c.origin, c.direction, c.maxDistance).has_value(), c.hits);
        EXPECT_EQ(physics().RaycastAll(c.origin, c.direction, c.maxDistance).empty(), !c.hits);
    }
    // The table only says that something was hit; this makes sure it was the far box, past x = 0.5
    // where the near one ends.
    EXPECT_EQ(physics().Raycast({3, 0, 0}, {0, 0, 1}, kInf)->gameObject().name, "far");
}

TEST_F(RaycastTest, InactiveDisabledAndDestroyedCollidersTakeNoPart) {
    GameObject& blocker = AddBox("blocker", {.position = {0, 0, 3}});
    GameObject& behind = AddBox("behind", {.position = {0, 0, 6}});
    Frame();
    // Casts afresh at each call, so it shows the state at that moment, and it gives "none" rather
    // than reading an empty result.
    auto first = [&] {
        const auto hit = physics().Raycast({0, 0, 0}, {0, 0, 1}, 100.f);
        return hit ? hit->gameObject().name : std::string("none");
    };
    EXPECT_EQ(first(), "blocker");

    blocker.SetActive(false);  // no step needed: leaving is immediate
    EXPECT_EQ(first(), "behind");
    // Coming back is immediate too: the blocker is hit again without a step.
    blocker.SetActive(true);
    EXPECT_EQ(first(), "blocker");

    blocker.GetComponent<Collider>()->SetEnabled(false);
    Frame();
    EXPECT_EQ(first(), "behind");
    blocker.GetComponent<Collider>()->SetEnabled(true);
    Frame();
    EXPECT_EQ(first(), "blocker");

    engine.DestroyImmediate(blocker);
    EXPECT_EQ(first(), "behind");
    // Unlike DestroyImmediate above, this removal is checked only after a Frame().
    engine.Destroy(behind);
    Frame();
    EXPECT_EQ(first(), "none");
    // Shows that nothing is still registered, which a ray that hits nothing would not prove.
    EXPECT_EQ(physics().colliderCount(), 0u);
}

// Queries see the placement of the last step, like a physics scene that is
// synced once per frame.
TEST_F(RaycastTest, MovedColliderIsFoundAtItsNewPlaceAfterTheNextStep) {
    GameObject& box = AddBox("box", {.position = {0, 0, 5}});
    Frame();
    box.transform().SetPosition({0, 0, 8});
    // No step has run since the move, so the old face at 4.5 must still answer, not the new one at
    // 7.5.
    EXPECT_NEAR(physics().Raycast({0, 0, 0}, {0, 0, 1}, 100.f)->distance, 4.5f, 1e-5f);
    Frame();
    EXPECT_NEAR(physics().Raycast({0, 0, 0}, {0, 0, 1}, 100.f)->distance, 7.5f, 1e-5f);
}

TEST_F(RaycastTest, RaycastAllListsEveryColliderOnceNearestFirst) {
    // With cells of 0.5 the long box, from z = 4 to 16, fills 24 cells along the ray, and it must
    // still be listed just once.
    physics().SetCellSize(0.5f);  // the long box spans many cells
    AddBox("long", {.position = {0, 0, 10}}, {1, 1, 12});
    AddBox("b", {.position = {0, 0, 2}, .layer = kCars});
    AddSphere("c", {.position = {0, 0, 20}});
    AddBox("trigger", {.position = {0, 0, 1}, .trigger = true});
    AddBox("aside", {.position = {5, 0, 4}});
    Frame();
    auto names = [](const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) out.push_back(h.gameObject().name);
        return out;
    };
    EXPECT_EQ(names(physics().RaycastAll({0, 0, 0}, {0, 0, 1}, 100.f)),
              (std::vector<std::string>{"b", "long", "c"}));
    EXPECT_EQ(names(physics().RaycastAll({0, 0, 0}, {0, 0, 1}, 100.f, LayerMask::Everything, true)),
              (std::vector<std::string>{"trigger", "b", "long", "c"}));
    // The inverted mask drops "b" on the car layer, and the trigger is missing because triggers
    // are skipped by default.
    EXPECT_EQ(
        names(physics().RaycastAll({0, 0, 0}, {0, 0, 1}, 100.f, ~LayerMask::GetMask({kCars}))),
        (std::vector<std::string>{"long", "c"}));
}

TEST_F(RaycastTest, OverlapSphereFindsTouchingCollidersOnTheMask) {
    AddBox("box", {.position = {2, 0, 0}});           // near face at 1.5
    AddSphere("ball", {.position = {0, 0, 3}}, 1.f);  // surface at 2
    AddBox("car", {.position = {-2, 0, 0}, .layer = kCars});
    AddBox("trigger", {.position = {0, 1.5f, 0}, .trigger = true});
    AddBox("corner", {.position = {1.6f, 1.6f, 0}});  // corner at (1.1, 1.1), 1.556 away
    Frame();
    struct Case {
        float radius;
        int mask;
        bool triggers;
        std::vector<std::string> expected;
    };
    // A radius that just touches a surface counts: 1.5 reaches "box" and "car", and 2 reaches
    // "ball". "corner" has faces at 1.1 on x and y, but its nearest point is 1.1 * sqrt(2) = 1.556
    // away, so 1.5 must miss it; comparing bounds axis by axis would let it in.
    const Case cases[] = {
        {1.4f, LayerMask::Everything, false, {}},
        {1.5f, LayerMask::Everything, false, {"box", "car"}},
        {1.5f, LayerMask::Everything, true, {"box", "car", "trigger"}},
        {2.0f, LayerMask::GetMask({0}), false, {"box", "ball", "corner"}},
        {2.0f, LayerMask::GetMask({kCars}), false, {"car"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        std::vector<std::string> names;
        for (Collider* col : physics().OverlapSphere({0, 0, 0}, c.radius, c.mask, c.triggers))
            names.push_back(col->name());
        // Both lists are sorted because this test asks which colliders are found, not in what
        // order.
        std::sort(names.begin(), names.end());
        auto expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
}

}  // namespace
}  // namespace engine::physics_test
