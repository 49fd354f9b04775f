/*
 * Checks how a RectTransform turns position, size, pivot and scale into a screen rectangle, and
 * how an Image limits its fill amount. The fixture builds a panel with an offset child; each test
 * changes one of them and compares the rectangle with figures worked out by hand. One test repeats
 * this over a chain of changes, to show that a stored rectangle does not go stale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/ui/UiScene.h"

namespace engine {
namespace {

using testing::UiScene;

void ExpectRect(const Rect& actual, const Rect& expected) {
    // Fields are compared one by one with a small tolerance for rounding, so a failure names the
    // field that is off.
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

// A centred panel at the middle of the screen with a child offset from it.
class UIRectTransform : public ::testing::Test {
protected:
    UiScene scene;
    GameObject& panel = scene.engine.CreateObject("Panel");
    RectTransform& panelRect = panel.AddComponent<RectTransform>();
    GameObject& child = scene.engine.CreateObject("Child", &panel.transform());
    RectTransform& childRect = child.AddComponent<RectTransform>();

    // Neither pivot is set here, so the expected figures rely on the default one being the centre.
    void SetUp() override {
        panel.transform().SetLocalPosition({360, 640, 0});
        panelRect.sizeDelta = {400, 200};
        child.transform().SetLocalPosition({100, -50, 7});  // z plays no part
        childRect.sizeDelta = {40, 20};
    }
};

TEST_F(UIRectTransform, CentredPivotSpansAroundThePosition) {
    // Half the size is taken from the position: 360 - 200 = 160 and 640 - 100 = 540.
    ExpectRect(panelRect.screenRect(), Rect(160, 540, 400, 200));
}

TEST_F(UIRectTransform, ChildSitsAtItsOffsetFromTheParentPivot) {
    // The child's pivot is at (360 + 100, 640 - 50) = (460, 590); half its size, (20, 10), leads
    // to (440, 580).
    ExpectRect(childRect.screenRect(), Rect(440, 580, 40, 20));
}

TEST_F(UIRectTransform, ParentScaleScalesTheChildsOffsetAndSize) {
    panel.transform().SetLocalScale({2, 0.5f, 1});
    ExpectRect(panelRect.screenRect(), Rect(-40, 590, 800, 100));
    // Pivot at (360 + 2 * 100, 640 - 0.5 * 50); size (80, 10).
    ExpectRect(childRect.screenRect(), Rect(520, 610, 80, 10));
}

TEST_F(UIRectTransform, PivotPlacesTheRectangleAroundThePosition) {
    struct Case {
        glm::vec2 pivot;
        Rect expected;
    };
    // The corner is the position minus pivot times size. For pivot (1, 1) that is (360 - 400, 640
    // - 200) = (-40, 440).
    const Case cases[] = {
        {{0, 0}, Rect(360, 640, 400, 200)},
        {{1, 1}, Rect(-40, 440, 400, 200)},
        {{0.5f, 1}, Rect(160, 440, 400, 200)},
    };
    for (const Case& c : cases) {
        panelRect.pivot = c.pivot;
        ExpectRect(panelRect.screenRect(), c.expected);
    }
}

TEST_F(UIRectTransform, ScaleTweenToZeroLeavesNothingToHit) {
    panel.transform().SetLocalScale({0, 0, 0});
    const Rect r = childRect.screenRect();
    // With a zero scale on the parent the child has no area, so even its own corner must not count
    // as inside, or an invisible element could be hit.
    EXPECT_FALSE(r.Contains(r.position()));
    EXPECT_FALSE(panelRect.screenRect().Contains({360, 640}));
}

TEST_F(UIRectTransform, NegativeScaleMirrorsAboutThePivot) {
    panelRect.pivot = {0, 0};
    panel.transform().SetLocalScale({-1, 1, 1});
    // Unmirrored, the panel would run from x 360 to 760. Mirrored about its left edge it runs from
    // -40 to 360, and the width is still reported as positive.
    ExpectRect(panelRect.screenRect(), Rect(-40, 640, 400, 200));
}

TEST_F(UIRectTransform, RectFollowsEveryChangeAfterItWasAskedFor) {
    // The rectangle is kept between frames: each change below must still show.
    GameObject& other = scene.engine.CreateObject("Other");
    other.transform().SetLocalPosition({0, 0, 0});
    Image& image = child.AddComponent<Image>();
    struct Step {
        const char* what;
        std::function<void()> change;
        Rect expected;
    };
    // Steps build on each other. After the parent moves, the child's pivot is at (400, 550); size
    // 10 gives (395, 545), and pivot zero gives (400, 550). Parent scale 2 doubles offset and
    // size: (300 + 200, 600 - 100) with size 20. The new parent has no scale, and passing false
    // keeps the local offset, so the child lands at (100, -50) with size 10 again.
    const Step steps[] = {
        {"as built", [] {}, Rect(440, 580, 40, 20)},
        {"parent moved",
         [&] {
             panel.transform().SetLocalPosition({300, 600, 0});
         },
         Rect(380, 540, 40, 20)},
        {"own size",
         [&] {
             childRect.sizeDelta = {10, 10};
         },
         Rect(395, 545, 10, 10)},
        {"own pivot",
         [&] {
             childRect.pivot = {0, 0};
         },
         Rect(400, 550, 10, 10)},
        {"parent scaled",
         [&] {
             panel.transform().SetLocalScale({2, 2, 1});
         },
         Rect(500, 500, 20, 20)},
        {"moved to another parent", [&] { child.transform().SetParent(&other.transform(), false); },
         Rect(100, -50, 10, 10)},
        {"that parent moved",
         [&] {
             other.transform().SetLocalPosition({5, 5, 0});
         },
         Rect(105, -45, 10, 10)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ExpectRect(childRect.screenRect(), step.expected);
        // The image sits on the same object and must report the same rectangle after each change.
        ExpectRect(image.screenRect(), step.expected);
        ExpectRect(childRect.screenRect(), step.expected);  // asked again, unchanged
    }
}

TEST(UIImage, FillAmountIsClampedOnSet) {
    struct Case {
        float set;
        float read;
    };
    // NaN needs its own case because comparisons with it are false, so an ordinary clamp would let
    // it through; it must read as empty.
    const Case cases[] = {
        {0.25f, 0.25f},
        {1.f, 1.f},
        {0.f, 0.f},
        {1.5f, 1.f},
        {-0.1f, 0.f},
        {std::numeric_limits<float>::infinity(), 1.f},
        {std::numeric_limits<float>::quiet_NaN(), 0.f},  // 0 / 0 taps
    };
    UiScene scene;
    auto& image = scene.engine.CreateObject("Bar").AddComponent<Image>();
    // A new image is full until told otherwise.
    EXPECT_EQ(image.fillAmount(), 1.f);
    for (const Case& c : cases) {
        image.SetFillAmount(c.set);
        EXPECT_EQ(image.fillAmount(), c.read) << "set " << c.set;
    }
}

}  // namespace
}  // namespace engine
