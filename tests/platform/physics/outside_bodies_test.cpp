/*
 * Tests colliders that an outside owner looks after instead of the physics world, and how their
 * trigger contacts join the world's own. The fixture registers the owner before each test; a test
 * queues contacts in it, and the step collects them and delivers them as log lines. The owner also
 * records which bodies join and leave. The last test queues nothing and uses ordinary colliders to
 * follow the world's own entries, exits and trigger version.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/physics/PhysicsScene.h"

namespace engine::physics_test {
namespace {

using Lines = std::vector<std::string>;

// An owner of bodies kept outside the world that reports contacts it is told of.
class Owner : public PhysicsWorld::OutsideBodies {
public:
    std::vector<PhysicsWorld::OutsideContact> next;
    std::vector<std::string> joined;
    // Hands over the queued contacts once: they are appended, so events already in the list stay,
    // and the queue is emptied so the next step does not report them again.
    void StepBodies(PhysicsWorld&, std::vector<PhysicsWorld::OutsideContact>& events) override {
        events.insert(events.end(), next.begin(), next.end());
        next.clear();
    }
    void BodyJoined(Collider& body) override { joined.push_back("+" + body.name()); }
    void BodyLeft(Collider& body) override { joined.push_back("-" + body.name()); }
};

class OutsideBodiesTest : public PhysicsScene {
protected:
    Owner owner;
    void SetUp() override { physics().SetOutsideBodies(&owner); }
    // The owner is a member of this derived fixture and is destroyed before the base scene, so the
    // world must let go of the pointer first.
    void TearDown() override { physics().SetOutsideBodies(nullptr); }

    // A box kept outside, made like any collider.
    GameObject& AddOutside(const std::string& name, const Placement& at) {
        Engine::BuildScope scope(engine);
        GameObject& o = engine.CreateObject(name);
        o.transform().SetPosition(at.position);
        o.AddComponent<BoxCollider>().KeepOutsideWorld();
        return Logged(o);
    }
};

TEST_F(OutsideBodiesTest, ABodyKeptOutsideIsInNoRayNorGridButTakesASerialInTurn) {
    GameObject& first = AddBox("first", {.position = {0, 0, 5}});
    // Stands between the ray's start and "first", so a ray that could see it would return it
    // instead.
    GameObject& outside = AddOutside("outside", {.position = {0, 0, 2}});
    GameObject& last = AddBox("last", {.position = {0, 0, 9}});
    Frame();
    auto* body = outside.GetComponent<Collider>();
    // The body counts as joined and has a serial, yet it has no attached world and is missing from
    // the collider count.
    EXPECT_TRUE(body->joined());
    EXPECT_EQ(body->attachedWorld(), nullptr);
    EXPECT_EQ(physics().colliderCount(), 2u);
    const auto hit = physics().Raycast({0, 0, 0}, {0, 0, 1}, 20.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->name(), "first");
    // Serials keep the order of registration, inside or out.
    EXPECT_LT(first.GetComponent<Collider>()->serial(), body->serial());
    EXPECT_LT(body->serial(), last.GetComponent<Collider>()->serial());
    // Leaving takes effect at once: joined() is already false and the owner has been told, with no
    // Frame() in between.
    outside.SetActive(false);
    EXPECT_FALSE(body->joined());
    EXPECT_EQ(owner.joined, (std::vector<std::string>{"+outside", "-outside"}));
}

TEST_F(OutsideBodiesTest, TheirContactsAreDeliveredWithTheWorldsInKeyOrder) {
    // The trigger's edge of 4 covers -2 to 2 on each axis, so both boxes are well inside it.
    GameObject& station = Logged(AddBox("station", {.trigger = true}, glm::vec3(4.f)));
    GameObject& inside = Logged(AddBox("inside", {.position = {0.5f, 0, 0}}));
    GameObject& outside = AddOutside("outside", {.position = {0, 0, 0}});
    auto* trigger = station.GetComponent<Collider>();
    auto* body = outside.GetComponent<Collider>();
    // The outside body registered last: its contact sorts after the world's own.
    owner.next.push_back({PhysicsWorld::ContactKey(trigger->serial(), body->serial()), trigger,
                          trigger->serial(), body, body->serial(), true});
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"station enter inside", "inside enter station",
                                "station enter outside", "outside enter station"}));
    (void)inside;
    // A contact of a body that has left since is not delivered.
    owner.next.push_back({PhysicsWorld::ContactKey(trigger->serial(), body->serial()), trigger,
                          trigger->serial(), body, body->serial(), false});
    // The contact is queued while the body is still joined, and the body leaves before the step
    // that would deliver it.
    outside.SetActive(false);
    Frame();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(OutsideBodiesTest, AStillWorldKeepsItsContactsAndTriggersTellWhenTheyChange) {
    GameObject& station = Logged(AddBox("station", {.trigger = true}, glm::vec3(4.f)));
    Logged(AddBox("inside", {.position = {0.5f, 0, 0}}));
    Frame();
    // Throws away the first entry lines, so an empty log below speaks only for the frames that
    // follow.
    TakeLog();
    const uint64_t version = physics().triggerVersion();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(TakeLog().empty());  // nothing moved: no new entries, no exits
    EXPECT_EQ(physics().triggerVersion(), version);
    // The station now covers x from 18 to 22, while "inside" stays near the origin.
    station.transform().SetPosition({20, 0, 0});
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"station exit inside", "inside exit station"}));
    EXPECT_GT(physics().triggerVersion(), version);
    int triggers = 0;
    // The query box from x = 18 to 19 lies within the station's new place, which shows that the
    // trigger lookup follows the move.
    physics().ForEachTriggerTouching(Bounds{{18, -1, -1}, {19, 1, 1}},
                                     [&](const PhysicsWorld::TriggerView&) { ++triggers; });
    EXPECT_EQ(triggers, 1);
}

}  // namespace
}  // namespace engine::physics_test
