/*
 * Tests the free helpers that move, scale, turn, show and hide scene objects, against a real
 * engine rather than a mock. The transform tests are table driven: each row holds a lambda that
 * makes one edit and the vector it should leave, and each row gets a newly made child of a moved,
 * turned and scaled parent, so no row sees an earlier edit. The show and hide tests step the
 * engine by hand in ticks of 0.1 s, because the message animation moves on only when the engine is
 * ticked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "game/presentation/ButtonUtility.h"
#include "game/presentation/TMProUtility.h"
#include "game/presentation/TransformUtility.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiTweens.h"

namespace {

// Seconds per tick in the show and hide tests, so Frames(4) stands for 0.4 s. The timing checks
// further down count on this value.
constexpr float kFrame = 0.1f;
constexpr float kEps = 1e-4f;

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

// Euler angles can name one orientation in several ways: compare orientations.
void ExpectSameRotation(const glm::quat& actual, const glm::vec3& expectedEuler,
                        const std::string& what) {
    // A quaternion and its negative are the same rotation, hence the absolute value. For unit
    // quaternions the dot is the cosine of half the angle between them, so a tolerance of 1e-4
    // lets through a difference of about 1.6 degrees.
    const float dot = std::abs(glm::dot(actual, engine::EulerToQuat(expectedEuler)));
    EXPECT_NEAR(dot, 1.f, kEps) << what;
}

using Edit = std::function<void(engine::Transform&)>;
// One table row. What `expected` means is up to the test that reads it: the local tests take it as
// the full result, while the global test reads a zero as "this axis is unchanged".
struct VectorCase {
    const char* name;
    Edit edit;
    glm::vec3 expected;
};

class TransformUtilityTest : public ::testing::Test {
protected:
    // Makes a new child on each call, with three different scale factors so that a mixed-up axis
    // shows. Its rotation is left as created; the rotation test sets it afterwards.
    engine::Transform& Placed(const glm::vec3& local) {
        engine::Transform& t = engine_.CreateObject("Target", &parent_).transform();
        t.SetLocalPosition(local);
        t.SetLocalScale({2, 3, 4});
        return t;
    }
    // Must stay declared before parent_, whose initialiser already creates an object in this
    // engine. Members are initialised in the order of declaration.
    engine::Engine engine_;
    // A parent that is moved, turned and scaled, so local and world differ.
    engine::Transform& parent_ = [this]() -> engine::Transform& {
        engine::Transform& p = engine_.CreateObject("Parent").transform();
        // With these values a child at local height 3 stands at world height 1 + 2 * 3 = 7, so an
        // edit made in the wrong space misses its expected value.
        p.SetPosition({10, 1, -5});
        p.SetEulerAngles({0, 90, 0});
        p.SetLocalScale(glm::vec3(2.f));
        return p;
    }();
};

TEST_F(TransformUtilityTest, LocalPositionAndScaleEditsTouchOnlyWhatTheyName) {
    // Each row starts from (2, 3, 4). The plain setters replace one component, so X set to 5 gives
    // (5, 3, 4), while the "Only" setters also clear the other two, giving (5, 0, 0).
    const std::vector<VectorCase> positions = {
        {"SetLocalPosX", [](auto& t) { TransformUtility::SetLocalPosX(t, 5); }, {5, 3, 4}},
        {"SetLocalPosY", [](auto& t) { TransformUtility::SetLocalPosY(t, 5); }, {2, 5, 4}},
        {"SetLocalPosZ", [](auto& t) { TransformUtility::SetLocalPosZ(t, 5); }, {2, 3, 5}},
        {"SetOnlyLocalPosX", [](auto& t) { TransformUtility::SetOnlyLocalPosX(t, 5); }, {5, 0, 0}},
        {"SetOnlyLocalPosY", [](auto& t) { TransformUtility::SetOnlyLocalPosY(t, 5); }, {0, 5, 0}},
        {"SetOnlyLocalPosZ", [](auto& t) { TransformUtility::SetOnlyLocalPosZ(t, 5); }, {0, 0, 5}},
        {"ResetLocalPos", [](auto& t) { TransformUtility::ResetLocalPos(t); }, {0, 0, 0}},
    };
    for (const auto& c : positions) {
        engine::Transform& t = Placed({2, 3, 4});
        c.edit(t);
        ExpectVec(t.localPosition(), c.expected, c.name);
        ExpectVec(t.localScale(), {2, 3, 4}, std::string(c.name) + " keeps the scale");
    }

    const std::vector<VectorCase> scales = {
        {"SetLocalScaleX", [](auto& t) { TransformUtility::SetLocalScaleX(t, 7); }, {7, 3, 4}},
        {"SetLocalScaleY", [](auto& t) { TransformUtility::SetLocalScaleY(t, 7); }, {2, 7, 4}},
        {"SetLocalScaleZ", [](auto& t) { TransformUtility::SetLocalScaleZ(t, 7); }, {2, 3, 7}},
        {"SetScale", [](auto& t) { TransformUtility::SetScale(t, 5, 6, 7); }, {5, 6, 7}},
        {"ResetScale", [](auto& t) { TransformUtility::ResetScale(t); }, {1, 1, 1}},
    };
    for (const auto& c : scales) {
        engine::Transform& t = Placed({2, 3, 4});
        c.edit(t);
        ExpectVec(t.localScale(), c.expected, c.name);
        // The position is checked as well, since an edit that rebuilt the whole transform could
        // get the scale right and still lose the place.
        ExpectVec(t.localPosition(), {2, 3, 4}, std::string(c.name) + " keeps the position");
    }
}

TEST_F(TransformUtilityTest, GlobalPositionEditsWorkInWorldSpaceUnderAParent) {
    // A zero in these rows means "keep what was there", so the value being set must not be zero
    // itself.
    const std::vector<VectorCase> cases = {
        {"SetGlobalPosX", [](auto& t) { TransformUtility::SetGlobalPosX(t, -3); }, {-3, 0, 0}},
        {"SetGlobalPosY", [](auto& t) { TransformUtility::SetGlobalPosY(t, -3); }, {0, -3, 0}},
        {"SetGlobalPosZ", [](auto& t) { TransformUtility::SetGlobalPosZ(t, -3); }, {0, 0, -3}},
    };
    for (const auto& c : cases) {
        engine::Transform& t = Placed({2, 3, 4});
        // Taken before the edit, because the untouched axes are compared with where the child
        // stood in the world. Only the non-zero component of the row is then written over it.
        glm::vec3 expected = t.position();
        for (int axis = 0; axis < 3; ++axis)
            if (c.expected[axis] != 0) expected[axis] = c.expected[axis];
        c.edit(t);
        ExpectVec(t.position(), expected, c.name);
    }
    // The reset stands outside the table because its target of all zeros would be read there as no
    // change.
    engine::Transform& t = Placed({2, 3, 4});
    TransformUtility::ResetGlobalPos(t);
    ExpectVec(t.position(), {0, 0, 0}, "ResetGlobalPos");
}

TEST_F(TransformUtilityTest, SetGlobalPosXZKeepsTheHeightAndTakesTheOtherGroundPosition) {
    engine::Transform& car = Placed({2, 3, 4});
    // Has to be read before the call. The station stands at height 9 and the car at 7, so copying
    // all three components would be caught.
    const float height = car.position().y;
    engine::Transform& station = engine_.CreateObject("Station").transform();
    station.SetPosition({-20, 9, 33});

    TransformUtility::SetGlobalPosXZ(car, station);

    ExpectVec(car.position(), {-20, height, 33}, "SetGlobalPosXZ");
    ExpectVec(station.position(), {-20, 9, 33}, "the other is not moved");
}

TEST_F(TransformUtilityTest, RotationEditsSetOneAngleOrOnlyOneAngle) {
    // `world` chooses which rotation is compared after the edit: the world one for the global
    // setters, the local one for the others.
    struct RotationCase {
        const char* name;
        Edit edit;
        glm::vec3 expected;
        bool world;
    };
    // Local rows start from (10, 20, 0) and global rows from (10, 110, 0). Setting global X to 15
    // therefore expects (15, 110, 0), while the "Only" form drops the 110 and expects (15, 0, 0).
    const std::vector<RotationCase> cases = {
        {"SetLocalEulerX",
         [](auto& t) { TransformUtility::SetLocalEulerX(t, 15); },
         {15, 20, 0},
         false},
        {"SetLocalEulerY",
         [](auto& t) { TransformUtility::SetLocalEulerY(t, 15); },
         {10, 15, 0},
         false},
        {"SetLocalEulerZ",
         [](auto& t) { TransformUtility::SetLocalEulerZ(t, 15); },
         {10, 20, 15},
         false},
        {"SetOnlyLocalEulerX",
         [](auto& t) { TransformUtility::SetOnlyLocalEulerX(t, 15); },
         {15, 0, 0},
         false},
        {"SetOnlyLocalEulerY",
         [](auto& t) { TransformUtility::SetOnlyLocalEulerY(t, 15); },
         {0, 15, 0},
         false},
        {"SetOnlyLocalEulerZ",
         [](auto& t) { TransformUtility::SetOnlyLocalEulerZ(t, 15); },
         {0, 0, 15},
         false},
        {"ResetLocalRot", [](auto& t) { TransformUtility::ResetLocalRot(t); }, {0, 0, 0}, false},
        {"SetGlobalEulerX",
         [](auto& t) { TransformUtility::SetGlobalEulerX(t, 15); },
         {15, 110, 0},
         true},
        {"SetGlobalEulerY",
         [](auto& t) { TransformUtility::SetGlobalEulerY(t, 15); },
         {10, 15, 0},
         true},
        {"SetGlobalEulerZ",
         [](auto& t) { TransformUtility::SetGlobalEulerZ(t, 15); },
         {10, 110, 15},
         true},
        {"SetOnlyGlobalEulerX",
         [](auto& t) { TransformUtility::SetOnlyGlobalEulerX(t, 15); },
         {15, 0, 0},
         true},
        {"SetOnlyGlobalEulerY",
         [](auto& t) { TransformUtility::SetOnlyGlobalEulerY(t, 15); },
         {0, 15, 0},
         true},
        {"SetOnlyGlobalEulerZ",
         [](auto& t) { TransformUtility::SetOnlyGlobalEulerZ(t, 15); },
         {0, 0, 15},
         true},
    };
    for (const auto& c : cases) {
        // Local (10, 20, 0) under the parent's 90 degree turn: world (10, 110, 0).
        engine::Transform& t = Placed({2, 3, 4});
        // The parent turns about Y alone, which is why its 90 simply adds to the child's 20. Any
        // other parent rotation would need new expected values in the global rows.
        t.SetLocalEulerAngles({10, 20, 0});
        c.edit(t);
        ExpectSameRotation(c.world ? t.rotation() : t.localRotation(), c.expected, c.name);
        ExpectVec(t.localPosition(), {2, 3, 4}, std::string(c.name) + " keeps the position");
    }
}

// ---------------------------------------------------------------- showing and hiding

class ShowHideTest : public ::testing::Test {
protected:
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine_.Tick(kFrame);
    }
    engine::Engine engine_;
};

TEST_F(ShowHideTest, SetActiveHidesTheWholeObject) {
    engine::GameObject& object = engine_.CreateObject("Panel");
    auto& button = object.AddComponent<engine::Button>();
    auto& label = engine_.CreateObject("Text").AddComponent<engine::Label>();

    TransformUtility::SetActive(object.transform(), false);
    EXPECT_FALSE(object.activeSelf());
    // The button helper acts on the object that owns the button, so it brings back the very panel
    // that the transform helper has just hidden.
    ButtonUtility::SetActive(&button, true);
    EXPECT_TRUE(object.activeSelf());
    ButtonUtility::SetActive(&button, false);
    EXPECT_FALSE(object.activeSelf());
    EXPECT_TRUE(button.interactable) << "hiding is not disabling";

    TMProUtility::SetActive(&label, false);
    EXPECT_FALSE(label.gameObject().activeSelf());
    TMProUtility::SetActive(nullptr, true);  // a missing label is ignored
}

TEST_F(ShowHideTest, AMessageGrowsFromNothingAndHidesWhenFullSize) {
    auto& label = engine_.CreateObject("Message").AddComponent<engine::Label>();
    // Hidden beforehand, so the later check proves that ShowMessage itself switches the label on.
    label.gameObject().SetActive(false);

    TMProUtility::ShowMessage(&label, "Buy A New Station");

    EXPECT_EQ(label.text, "Buy A New Station");
    EXPECT_TRUE(label.gameObject().activeSelf());
    // No tick has run yet, so the zero scale must be set by the call itself. Left to the first
    // step of the animation, the text would show at its old size for a moment.
    ExpectVec(label.transform().localScale(), {0, 0, 0}, "starts from nothing");

    // At 0.4 s a linear growth lasting 0.8 s would be at exactly 0.5, so a value above that shows
    // an ease that starts fast.
    Frames(4);
    EXPECT_TRUE(label.gameObject().activeSelf());
    const float halfway = label.transform().localScale().x;
    EXPECT_GT(halfway, 0.5f) << "the default ease runs ahead of linear";
    EXPECT_LT(halfway, 1.f);

    Frames(3);
    EXPECT_TRUE(label.gameObject().activeSelf()) << "0.7 s: still growing";
    // The hiding is pinned between 0.7 s and 0.9 s rather than to one tick, so rounding in the
    // summed frame times cannot tip the result.
    Frames(2);
    EXPECT_FALSE(label.gameObject().activeSelf()) << "0.9 s: hidden";
    ExpectVec(label.transform().localScale(), {1, 1, 1}, "hidden at full size");
}

TEST_F(ShowHideTest, AMessageStopsTheLabelsOwnTweens) {
    auto& label = engine_.CreateObject("Message").AddComponent<engine::Label>();
    label.color.w = 1.f;
    engine::Fade(label, 0.f, 2.f);
    // One tick of the two second fade moves the alpha, and the value is noted before the message
    // starts. Had the fade survived ShowMessage, three more ticks would have lowered it further.
    Frames(1);
    const float alpha = label.color.w;

    TMProUtility::ShowMessage(&label, "Hello");
    Frames(3);

    EXPECT_FLOAT_EQ(label.color.w, alpha);
}

TEST_F(ShowHideTest, AMessageForNoLabelIsIgnored) {
    TMProUtility::ShowMessage(nullptr, "lost");
    // There is nothing to compare: the test passes if neither the call nor anything it might have
    // left running fails over the next second.
    Frames(10);
}

}  // namespace
