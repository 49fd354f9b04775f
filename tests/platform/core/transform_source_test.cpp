#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace engine {
namespace {

// Keeps a mover's pose and counts what the transform asked of it.
class PoseKeeper : public TransformSource {
public:
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    bool behind = false;  // the transform lags the pose
    int brought = 0;
    std::vector<uint8_t> changes;

    void Bring(Transform& t, uint32_t id) override {
        EXPECT_EQ(id, 7u);
        if (!behind) return;
        behind = false;
        ++brought;
        t.Place(position, rotation);
    }
    void Changed(uint32_t id, uint8_t parts) override {
        EXPECT_EQ(id, 7u);
        changes.push_back(parts);
    }
};

class TransformSourceTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject& holder = engine.CreateObject("holder");
    GameObject& mover = engine.CreateObject("mover", &holder.transform());
    GameObject& child = engine.CreateObject("child", &mover.transform());
    PoseKeeper keeper;

    void SetUp() override {
        holder.transform().SetPosition({10, 0, 0});
        child.transform().SetLocalPosition({0, 0, 1});
        mover.transform().SetSource(&keeper, 7);
    }
    void MoveTo(glm::vec3 p, glm::quat q) {
        keeper.position = p;
        keeper.rotation = q;
        keeper.behind = true;
    }
};

TEST_F(TransformSourceTest, EveryReadBringsThePoseInFirstAndOnlyOnce) {
    const glm::quat turn = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
    MoveTo({12, 0, 3}, turn);
    // A read of the child goes through the mover: the pose comes in then.
    EXPECT_NEAR(glm::distance(child.transform().position(), glm::vec3(13, 0, 3)), 0.f, 1e-5f);
    EXPECT_EQ(keeper.brought, 1);
    EXPECT_EQ(mover.transform().position(), glm::vec3(12, 0, 3));
    EXPECT_EQ(keeper.brought, 1);
    // The same arithmetic as SetPosition under a parent.
    EXPECT_EQ(mover.transform().localPosition(), glm::vec3(2, 0, 3));
    EXPECT_TRUE(keeper.changes.empty());  // the source's own writes are not changes
}

TEST_F(TransformSourceTest, AWriteByOthersBringsThePoseFirstAndIsReportedByPart) {
    MoveTo({12, 0, 3}, glm::quat(1, 0, 0, 0));
    // The scale is the transform's own: writing it brings nothing in.
    mover.transform().SetLocalScale(glm::vec3(0.5f));
    EXPECT_EQ(keeper.brought, 0);
    EXPECT_EQ(mover.transform().lossyScale(), glm::vec3(0.5f));
    EXPECT_EQ(keeper.brought, 0);
    // A write of the rotation brings the position in first, which it keeps.
    mover.transform().SetRotation(glm::quat(1, 0, 0, 0));
    EXPECT_EQ(keeper.brought, 1);
    EXPECT_EQ(mover.transform().position(), glm::vec3(12, 0, 3));
    mover.transform().SetPosition({11, 0, 0});
    mover.transform().SetParent(nullptr);
    // SetParent keeps the world pose through the setters: three more after it.
    ASSERT_EQ(keeper.changes.size(), 7u);
    EXPECT_EQ(keeper.changes[0], kTransformScale);
    EXPECT_EQ(keeper.changes[1], kTransformRotation);
    EXPECT_EQ(keeper.changes[2], kTransformPosition);
    EXPECT_EQ(keeper.changes[3], kTransformParent);
}

TEST_F(TransformSourceTest, VersionsGrowWithThePoseBroughtIn) {
    const uint64_t before = child.transform().hierarchyVersion();
    MoveTo({12, 0, 3}, glm::quat(1, 0, 0, 0));
    EXPECT_GT(child.transform().hierarchyVersion(), before);
    mover.transform().SetSource(nullptr, 0);
    MoveTo({0, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(mover.transform().position(), glm::vec3(12, 0, 3));  // detached: kept as last brought
}

}  // namespace
}  // namespace engine
