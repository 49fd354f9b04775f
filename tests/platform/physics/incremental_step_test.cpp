/*
 * Checks that a step which re-measures only changed colliders gives the same answers as measuring
 * them all. A test builds a scene, runs Frame() so the world takes in the starting placement,
 * changes an input, runs Frame() again and reads the effect back through rays or logged trigger
 * lines. Several tests assert a distance before the change, so the later number can be put down to
 * that change alone. The last test uses no hand-worked numbers: over many frames it compares the
 * world's rays with a direct scan of the colliders' shapes.
 */
#include <gtest/gtest.h>

#include <random>

#include "tests/platform/physics/PhysicsScene.h"

namespace engine::physics_test {
namespace {

constexpr int kCars = 8;
constexpr int kWalls = 9;
using Lines = std::vector<std::string>;

// The step re-measures only colliders whose inputs changed: each of those
// inputs must still reach the world without the transform being touched.
class IncrementalStepTest : public PhysicsScene {
protected:
    // The ray starts at x = -10, so a near face at x = f reads as distance f + 10: a unit box at
    // the origin has its face at -0.5 and gives 9.5. The default reach ends at x = 10.
    std::optional<RaycastHit> CastAlongX(float reach = 20.f, int mask = LayerMask::Everything,
                                         bool triggers = false) {
        return physics().Raycast({-10, 0, 0}, {1, 0, 0}, reach, mask, triggers);
    }
};

TEST_F(IncrementalStepTest, SizeRadiusAndCenterChangesAreSeenWithoutMoving) {
    GameObject& box = AddBox("box", {.position = {0, 0, 0}});
    GameObject& ball = AddSphere("ball", {.position = {0, 0, 20}});
    Frame();
    ASSERT_NEAR(CastAlongX()->distance, 9.5f, 1e-4f);

    // Half of the new width is 2, so the near face moves from -0.5 to -2 and the distance falls
    // from 9.5 to 8.
    box.GetComponent<BoxCollider>()->size = {4, 1, 1};
    Frame();
    EXPECT_NEAR(CastAlongX()->distance, 8.f, 1e-4f);

    // The width of 4 still holds here. Shifting the centre to -3 makes the box span -5 to -1,
    // which puts the face 5 from the ray's start.
    box.GetComponent<BoxCollider>()->center = {-3, 0, 0};
    Frame();
    EXPECT_NEAR(CastAlongX()->distance, 5.f, 1e-4f);

    // The ball is off the x axis and needs a ray of its own: from z = 10 to its surface at 20 - 3
    // = 17 is 7.
    ball.GetComponent<SphereCollider>()->radius = 3.f;
    Frame();
    const auto hit = physics().Raycast({0, 0, 10}, {0, 0, 1}, 20.f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 7.f, 1e-4f);
}

TEST_F(IncrementalStepTest, LayerAndTriggerFlagChangesAreSeenWithoutMoving) {
    GameObject& box = AddBox("box", {.position = {0, 0, 0}, .layer = kCars});
    Frame();
    ASSERT_TRUE(CastAlongX(20.f, 1 << kCars));

    // The layer belongs to the game object, not to the collider, so no collider field changes
    // here. Casting with both masks shows that the old layer is dropped as well as the new one
    // taken up.
    box.layer = kWalls;
    Frame();
    EXPECT_FALSE(CastAlongX(20.f, 1 << kCars));
    EXPECT_TRUE(CastAlongX(20.f, 1 << kWalls));

    box.GetComponent<Collider>()->isTrigger = true;
    // The box ends at z = 0.5 and the ray runs along z = 0, so a visitor at 0.9 needs a radius
    // above 0.4 to touch and below 0.9 to stay clear of the ray. Only the visitor is logged, hence
    // a single line below.
    Logged(AddSphere("visitor", {.position = {0, 0, 0.9f}}));  // off the ray, touching the box
    Frame();
    EXPECT_FALSE(CastAlongX());
    EXPECT_TRUE(CastAlongX(20.f, LayerMask::Everything, true));
    EXPECT_EQ(TakeLog(), Lines{"visitor enter box"});
}

// Moving, scaling or swapping a parent moves the child's volume.
TEST_F(IncrementalStepTest, ChildVolumeFollowsEveryChangeUpItsParentChain) {
    GameObject& root = engine.CreateObject("root");
    GameObject& middle = engine.CreateObject("middle", &root.transform());
    GameObject& other = engine.CreateObject("other");
    // Far enough along z that a child hung under this object leaves the ray at z = 0 entirely.
    other.transform().SetPosition({0, 0, 50});
    {
        Engine::BuildScope scope(engine);
        engine.CreateObject("child", &middle.transform()).AddComponent<BoxCollider>();
    }
    Frame();
    ASSERT_NEAR(CastAlongX()->distance, 9.5f, 1e-4f);

    // From here on the child itself is never touched. Its centre goes to x = 2 and its face to
    // 1.5, so the distance is 11.5.
    root.transform().SetPosition({2, 0, 0});
    Frame();
    EXPECT_NEAR(CastAlongX()->distance, 11.5f, 1e-4f);

    // The scale triples the child's half width to 1.5 around x = 2: the face is at 0.5 and the
    // distance 10.5.
    middle.transform().SetLocalScale({3, 1, 1});
    Frame();
    EXPECT_NEAR(CastAlongX()->distance, 10.5f, 1e-4f);

    // Passing false keeps the local pose, not the world pose, so the child jumps to z = 50 with
    // its new parent. Had the world pose been kept, the ray at z = 0 would still hit it.
    middle.transform().SetParent(&other.transform(), false);
    Frame();
    EXPECT_FALSE(CastAlongX());
    EXPECT_TRUE(physics().Raycast({-10, 0, 50}, {1, 0, 0}, 20.f));
}

TEST_F(IncrementalStepTest, NewCellSizeFilesEveryColliderAgainAtTheNextStep) {
    AddBox("near", {.position = {0, 0, 0}});
    AddBox("far", {.position = {30, 0, 0}}, {1, 1, 1});
    Frame();
    physics().SetCellSize(0.5f);
    EXPECT_EQ(CastAlongX(50.f)->gameObject().name, "near") << "old grid until the step";
    Frame();
    EXPECT_FLOAT_EQ(physics().cellSize(), 0.5f);
    EXPECT_EQ(CastAlongX(50.f)->gameObject().name, "near");
    // Starts beyond "near", so only "far" can answer: its face is at x = 29.5, half a unit ahead.
    const auto far = physics().Raycast({29, 0, 0.2f}, {1, 0, 0}, 5.f);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->gameObject().name, "far");
}

// A car's eye sits inside its own box: the box is never hit, so skipping it
// changes no result, and the next car ahead is still found.
TEST_F(IncrementalStepTest, IgnoredColliderIsSkippedAndTheRestStillHit) {
    // Along z the boxes cover -1 to 1 (self), 2 to 4 (ahead) and -4 to -2 (behind), with gaps of
    // one unit between them.
    GameObject& self = AddBox("self", {.position = {0, 0, 0}}, {1, 1, 2});
    AddBox("ahead", {.position = {0, 0, 3}}, {1, 1, 2});
    AddBox("behind", {.position = {0, 0, -3}}, {1, 1, 2});
    Frame();
    const Collider* own = self.GetComponent<Collider>();
    const auto fromInside =
        physics().Raycast({0, 0, 0.5f}, {0, 0, 1}, 3.1f, LayerMask::Everything, false, own);
    ASSERT_TRUE(fromInside);
    EXPECT_EQ(fromInside->gameObject().name, "ahead");
    // This origin lies in the gap behind the box, so the rule about starting inside does not
    // apply. The face at z = -1 is exactly 0.5 away; only the ignore argument removes the hit, as
    // the same ray without it shows.
    EXPECT_FALSE(
        physics().Raycast({0, 0, -1.5f}, {0, 0, 1}, 0.5f, LayerMask::Everything, false, own))
        << "the ignored box would be hit at its face";
    EXPECT_TRUE(physics().Raycast({0, 0, -1.5f}, {0, 0, 1}, 0.5f));
    const Ray back({0, 0, -0.5f}, {0, 0, -1});
    EXPECT_EQ(physics().Raycast(back, 3.1f, LayerMask::Everything, false, own)->gameObject().name,
              "behind");
}

TEST_F(IncrementalStepTest, EqualDistancesGoToTheColliderThatJoinedFirst) {
    // Short and long rays take different paths through the grid.
    for (float reach : {2.f, 40.f}) {
        SCOPED_TRACE(reach);
        // A new engine for each reach, so that no boxes from the previous round stand in the way.
        // All three twins share one place, with their faces at x = 1, and both reaches get there.
        Engine fresh;
        GameObject* first = nullptr;
        for (int i = 0; i < 3; ++i) {
            Engine::BuildScope scope(fresh);
            GameObject& o = fresh.CreateObject("twin" + std::to_string(i));
            o.transform().SetPosition({1.5f, 0, 0});
            o.AddComponent<BoxCollider>();
            if (!first) first = &o;
        }
        fresh.Tick(1.f / 60.f);
        const auto hit = fresh.physics().Raycast({0, 0, 0}, {1, 0, 0}, reach);
        ASSERT_TRUE(hit);
        EXPECT_EQ(&hit->gameObject(), first);
    }
}

// Many small steps, mostly within a cell, some across, some children of
// moving parents, some leaving and rejoining: short rays and overlaps must
// agree with testing every collider after each step.
TEST_F(IncrementalStepTest, SmallMovesOverManyStepsMatchAScanOfEveryCollider) {
    // The fixed seed lets a failing frame and ray be met again on the next run.
    std::mt19937 rng(77);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    std::vector<GameObject*> parents;
    for (int i = 0; i < 10; ++i) {
        GameObject& p = engine.CreateObject("parent");
        p.transform().SetPosition({uniform(-20, 20), 0, uniform(-20, 20)});
        parents.push_back(&p);
    }
    std::vector<Collider*> colliders;
    for (int i = 0; i < 150; ++i) {
        GameObject& o = i % 2 ? AddBox("b" + std::to_string(i),
                                       {.position = {uniform(-20, 20), 0, uniform(-20, 20)},
                                        .euler = {0, uniform(0, 360), 0}},
                                       {1, 1, 2})
                              : AddSphere("s" + std::to_string(i),
                                          {.position = {uniform(-20, 20), 0, uniform(-20, 20)}});
        // For multiples of five, i % 10 is 0 or 5: fifteen spheres follow the first parent and
        // fifteen boxes the sixth.
        if (i % 5 == 0) o.transform().SetParent(&parents[static_cast<size_t>(i % 10)]->transform());
        colliders.push_back(o.GetComponent<Collider>());
    }
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(frame);
        for (Collider* c : colliders) {
            Transform& t = c->transform();
            // About three colliders in ten get no move of their own in a frame, so kept and
            // refreshed shapes are mixed within one step. With 150 colliders, the 2% toggle below
            // makes about three leave or rejoin each frame.
            if (uniform(0, 1) < 0.7f)
                t.SetLocalPosition(t.localPosition() +
                                   glm::vec3(uniform(-.3f, .3f), 0, uniform(-.3f, .3f)));
            if (uniform(0, 1) < 0.02f) c->SetEnabled(!c->enabled());
        }
        // Turning a parent moves its children even in frames where their own transforms are left
        // alone.
        for (GameObject* p : parents)
            p->transform().SetEulerAngles({0, p->transform().eulerAngles().y + 3.f, 0});
        Frame();
        for (int r = 0; r < 40; ++r) {
            const glm::vec3 origin{uniform(-22, 22), uniform(-0.6f, 0.6f), uniform(-22, 22)};
            const float angle = uniform(0, 6.2832f);
            const glm::vec3 dir{std::cos(angle), 0, std::sin(angle)};
            const float reach = uniform(0.5f, 6.f);
            // Starts beyond the reach, so "nearest <= reach" holds only if some shape was hit.
            // With reach 2 it starts at 3 and stays there on a miss.
            float nearest = reach + 1.f;
            for (const Collider* c : colliders) {
                // Disabled colliders stay in the list because they may be enabled again later; the
                // scan has to leave them out itself.
                if (!c->isActiveAndEnabled()) continue;
                if (auto h = RaycastShape(c->worldShape(), origin, dir, reach))
                    nearest = std::min(nearest, h->distance);
            }
            const auto hit = physics().Raycast(origin, dir, reach);
            ASSERT_EQ(hit.has_value(), nearest <= reach) << r;
            if (hit) {
                EXPECT_NEAR(hit->distance, nearest, 1e-4f);
            }
        }
    }
}

}  // namespace
}  // namespace engine::physics_test
