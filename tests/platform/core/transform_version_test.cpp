/*
 * Checks the change counters that let a reader of a Transform tell whether anything moved since it
 * last looked. version() must grow with each tested setter call on the transform itself, while
 * hierarchyVersion() must also grow when an ancestor changes or the chain of ancestors is
 * rearranged. Reads and unrelated objects must leave the counter alone. The fixture builds a chain
 * of three objects, and the tests watch its lowest one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace engine {
namespace {

// A grandparent, parent and child, and a spare object to reparent onto.
class TransformVersionTest : public ::testing::Test {
protected:
    // Declared first because the references below are initialised by calling it.
    Engine engine;
    GameObject& grandparent = engine.CreateObject("grandparent");
    GameObject& parent = engine.CreateObject("parent");
    GameObject& child = engine.CreateObject("child");
    GameObject& spare = engine.CreateObject("spare");

    void SetUp() override {
        parent.transform().SetParent(&grandparent.transform());
        child.transform().SetParent(&parent.transform());
    }
};

TEST_F(TransformVersionTest, EverySetterRenewsTheVersionEvenWithTheSameValue) {
    // The first three entries write back the value just read, so a setter that skipped equal
    // values would fail here.
    const std::pair<std::string, std::function<void(Transform&)>> setters[] = {
        {"SetLocalPosition", [](Transform& t) { t.SetLocalPosition(t.localPosition()); }},
        {"SetLocalRotation", [](Transform& t) { t.SetLocalRotation(t.localRotation()); }},
        {"SetLocalScale", [](Transform& t) { t.SetLocalScale(t.localScale()); }},
        {"SetLocalEulerAngles",
         [](Transform& t) {
             t.SetLocalEulerAngles({0, 30, 0});
         }},
        {"SetPosition",
         [](Transform& t) {
             t.SetPosition({1, 2, 3});
         }},
        {"SetRotation",
         [](Transform& t) {
             t.SetRotation(EulerToQuat({0, 45, 0}));
         }},
        {"SetEulerAngles",
         [](Transform& t) {
             t.SetEulerAngles({10, 0, 0});
         }},
        {"SetPositionAndRotation",
         [](Transform& t) {
             t.SetPositionAndRotation({0, 1, 0}, glm::quat(1, 0, 0, 0));
         }},
    };
    Transform& t = child.transform();
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        // Read anew for each setter, since they all act on the same child and their effects add
        // up.
        const uint64_t before = t.version();
        set(t);
        EXPECT_GT(t.version(), before);
    }
}

TEST_F(TransformVersionTest, ReadingLeavesTheVersionAlone) {
    const Transform& t = child.transform();
    // The hierarchy version is compared so that a read which renewed an ancestor's counter would
    // be noticed too.
    const uint64_t before = t.hierarchyVersion();
    (void)t.position();
    (void)t.rotation();
    (void)t.lossyScale();
    (void)t.localToWorldMatrix();
    (void)t.InverseTransformPoint({1, 1, 1});
    EXPECT_EQ(t.hierarchyVersion(), before);
}

TEST_F(TransformVersionTest, HierarchyVersionGrowsWhenAnyAncestorChanges) {
    Transform& t = child.transform();
    uint64_t last = t.hierarchyVersion();
    // Moves the baseline forward on each call, so an expectation covers only the writes made since
    // the previous one.
    auto grew = [&] {
        const uint64_t now = t.hierarchyVersion();
        const bool up = now > last;
        last = now;
        return up;
    };
    grandparent.transform().SetLocalPosition({5, 0, 0});
    EXPECT_TRUE(grew()) << "grandparent moved";
    parent.transform().SetLocalScale({2, 2, 2});
    EXPECT_TRUE(grew()) << "parent scaled";
    // Spare is not yet an ancestor of the child; it becomes one with the reparenting below.
    spare.transform().SetLocalPosition({1, 0, 0});
    EXPECT_FALSE(grew()) << "an unrelated object moved";
    // A new parent of lower version must still read as a change.
    parent.transform().SetParent(&spare.transform(), false);
    EXPECT_TRUE(grew()) << "parent reparented";
    // The child loses its ancestors here, and the version must still rise although their counters
    // no longer contribute.
    child.transform().SetParent(nullptr);
    EXPECT_TRUE(grew()) << "child detached";
}

}  // namespace
}  // namespace engine
