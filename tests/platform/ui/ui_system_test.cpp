/*
 * Checks which UI element a pointer press reaches, when a press turns into a click, and in what
 * order visible graphics are drawn. The tests share a fixture with two overlapping buttons, which
 * gtest builds afresh for each test, and then change sibling order, canvases, visibility or
 * rectangles. Results are read back by name, either as click counts or as the sequence of names in
 * the draw list. Click counts add up over a test, so later expectations include earlier taps.
 * Tests about timing drive the input by hand, with a tick after the press and another after the
 * release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"
#include "tests/platform/ui/UiScene.h"

namespace engine {
namespace {

using testing::UiScene;

// Keeps the order of the list, since the tests compare sequences and not sets. The entries are
// dereferenced, so a null in the list would crash the test.
std::vector<std::string> Names(const std::vector<const Graphic*>& list) {
    std::vector<std::string> names;
    for (const Graphic* g : list) names.push_back(g->name());
    return names;
}

// Two canvases; on the lower one two buttons overlap in the band x 100..200.
class UIHitTest : public ::testing::Test {
protected:
    // Must stay the first member: the references below are initialised from it in declaration
    // order.
    UiScene scene;
    Canvas& hud = scene.AddCanvas("Hud", 0);
    Button& first = scene.AddButton("First", hud.transform(), Rect(0, 0, 200, 100));
    // Second spans x 100..300 and First x 0..200, both y 0..100. Second is added later under the
    // same parent, which is what puts it on top.
    Button& second = scene.AddButton("Second", hud.transform(), Rect(100, 0, 200, 100));

    // x 150 lies inside both buttons, x 50 only inside First. Changing either rectangle means
    // checking these points again.
    static constexpr glm::vec2 kOverlap{150, 50};
    static constexpr glm::vec2 kFirstOnly{50, 50};
};

TEST_F(UIHitTest, LaterSiblingIsOnTopWhereButtonsOverlap) {
    scene.Tap(kOverlap);
    EXPECT_EQ(scene.ClicksOf("Second"), 1);
    EXPECT_EQ(scene.ClicksOf("First"), 0);
    // Left of x 100 Second is not under the pointer, so First gets this press although it is the
    // lower one.
    scene.Tap(kFirstOnly);
    EXPECT_EQ(scene.ClicksOf("First"), 1);
}

TEST_F(UIHitTest, MovingASiblingLastPutsItOnTop) {
    // Only the sibling order changes and both rectangles stay, so the different winner can come
    // from nothing else.
    first.transform().SetAsLastSibling();
    scene.Tap(kOverlap);
    EXPECT_EQ(scene.ClicksOf("First"), 1);
    EXPECT_EQ(scene.ClicksOf("Second"), 0);
}

TEST_F(UIHitTest, HigherSortingOrderWinsWhateverTheCreationOrder) {
    Canvas& low = scene.AddCanvas("Low", -5);  // created last, sorted first
    scene.AddButton("Under", low.transform(), Rect(0, 0, 720, 1280));
    Canvas& popup = scene.AddCanvas("Popup", 10);
    // Covers x 120..170, so the overlap point at x 150 now has First, Second, Under and Over
    // beneath it. Order 10 beats the HUD's 0 and Low's -5.
    scene.AddButton("Over", popup.transform(), Rect(120, 0, 50, 100));
    scene.Tap(kOverlap);
    EXPECT_EQ(scene.ClicksOf("Over"), 1);
    // The new order has to count from the next tap without rebuilding anything. At -10 the popup
    // falls below Low (-5) and the HUD (0), so Second is on top again.
    popup.sortingOrder = -10;
    scene.Tap(kOverlap);
    EXPECT_EQ(scene.ClicksOf("Second"), 1);
    EXPECT_EQ(scene.ClicksOf("Under"), 0);
}

TEST_F(UIHitTest, NonInteractableButtonOnTopSwallowsThePress) {
    // A disabled button still takes part in the hit test. The press stops at it and is not handed
    // down to First, which is also under the point.
    second.interactable = false;
    scene.Tap(kOverlap);
    EXPECT_EQ(scene.ClicksOf("Second"), 0);
    EXPECT_EQ(scene.ClicksOf("First"), 0);
}

TEST_F(UIHitTest, PanelThatIsNoButtonBlocksWhatLiesBelow) {
    // Added last under the HUD, the panel lies over both buttons, and its rectangle contains the
    // tapped point.
    Image& panel = scene.AddImage("Panel", hud.transform(), Rect(0, 0, 720, 1280));
    scene.Tap(kFirstOnly);
    EXPECT_EQ(scene.ClicksOf("First"), 0);

    panel.raycastTarget = false;  // drawn, but lets the pointer through
    scene.Tap(kFirstOnly);
    EXPECT_EQ(scene.ClicksOf("First"), 1);
}

TEST_F(UIHitTest, DisabledCanvasHidesItsButtonsAndLetsPressesThrough) {
    Canvas& popup = scene.AddCanvas("Popup", 10);
    scene.AddButton("Claim", popup.transform(), Rect(0, 0, 720, 1280));
    // While enabled, order 10 and a rectangle containing the tapped point would give Claim the
    // press. Disabled, it must lose both its place in the hit test and its place in the draw list.
    popup.SetEnabled(false);

    scene.Tap(kFirstOnly);
    EXPECT_EQ(scene.ClicksOf("Claim"), 0);
    EXPECT_EQ(scene.ClicksOf("First"), 1);
    EXPECT_EQ(Names(scene.engine.ui().DrawList()), (std::vector<std::string>{"First", "Second"}));
}

TEST_F(UIHitTest, DisabledParentCanvasHidesANestedOne) {
    // The inner canvas stays enabled itself and has its own order of 3, yet it is hidden because a
    // canvas above it is off.
    Canvas& inner = scene.AddCanvas("Inner", 3, &hud.transform());
    scene.AddButton("Deep", inner.transform(), Rect(0, 0, 50, 50));
    hud.SetEnabled(false);
    EXPECT_TRUE(scene.engine.ui().DrawList().empty());
    scene.Tap({25, 25});
    EXPECT_EQ(scene.ClicksOf("Deep"), 0);
}

// A canvas put on an object that already holds elements takes them over, and
// one put on an element's own object counts as well.
TEST_F(UIHitTest, ACanvasAddedLaterTakesOverWhatIsBelowIt) {
    // Created without a parent, so there is no canvas above the button: it is neither drawn nor
    // hit, and First receives the tap.
    GameObject& panel = scene.engine.CreateObject("Panel");
    scene.AddButton("Later", panel.transform(), Rect(0, 0, 720, 1280));
    scene.Tap(kFirstOnly);
    EXPECT_EQ(scene.ClicksOf("Later"), 0) << "outside every canvas nothing is drawn";
    EXPECT_EQ(scene.ClicksOf("First"), 1);
    auto& canvas = panel.AddComponent<Canvas>();
    // Order 10 lifts the panel over the HUD at 0. Later already existed as a child, so the canvas
    // has to be found for elements made before it.
    canvas.sortingOrder = 10;
    scene.Tap(kFirstOnly);
    EXPECT_EQ(scene.ClicksOf("Later"), 1);
    EXPECT_EQ(scene.ClicksOf("First"), 1);
    // Disabling hands the point back to First. Later keeps its one click from before while First
    // goes from 1 to 2.
    canvas.SetEnabled(false);
    scene.Tap(kFirstOnly);
    EXPECT_EQ(scene.ClicksOf("Later"), 1);
    EXPECT_EQ(scene.ClicksOf("First"), 2);

    Image& own = scene.AddImage("OwnCanvas", scene.engine.CreateObject("Loose").transform(),
                                Rect(0, 0, 10, 10));
    EXPECT_FALSE(own.IsVisible());
    own.gameObject().AddComponent<Canvas>();
    EXPECT_TRUE(own.IsVisible());
}

TEST_F(UIHitTest, PressOnAChildGraphicReachesTheButtonAbove) {
    // The tapped point (20, 20) is inside the label, which is drawn after First as its child. The
    // click is still counted for First, the button above the label in the hierarchy.
    scene.AddLabel("Price", first.transform(), Rect(10, 10, 50, 30));
    scene.Tap({20, 20});
    EXPECT_EQ(scene.ClicksOf("First"), 1);
}

TEST_F(UIHitTest, ClickFiresOnReleaseOverTheButtonPressed) {
    Input& input = scene.engine.input();
    input.SetPointerPosition(kFirstOnly);
    input.PressButton(0);
    // The press is acted on in this tick and the release in the next one, which lets the test look
    // at the state in between.
    scene.engine.Tick(testing::kFrame);
    EXPECT_EQ(scene.ClicksOf("First"), 0) << "nothing fires on the way down";
    EXPECT_TRUE(scene.engine.ui().PointerOverUI());
    input.ReleaseButton(0);
    scene.engine.Tick(testing::kFrame);
    EXPECT_EQ(scene.ClicksOf("First"), 1);
}

TEST_F(UIHitTest, ReleaseAwayFromThePressedButtonClicksNothing) {
    struct Case {
        const char* what;
        glm::vec2 releaseAt;
    };
    // x 250 is past First's right edge at 200 but inside Second, so the second case really ends
    // over another button. That button must not click either, since the press began elsewhere.
    const Case cases[] = {{"on empty screen", {600, 900}}, {"on another button", {250, 50}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases run on the same scene, so the zeros checked in the second round cover the
        // first round as well.
        Input& input = scene.engine.input();
        input.SetPointerPosition(kFirstOnly);
        input.PressButton(0);
        scene.engine.Tick(testing::kFrame);
        input.SetPointerPosition(c.releaseAt);
        input.ReleaseButton(0);
        scene.engine.Tick(testing::kFrame);
        EXPECT_EQ(scene.ClicksOf("First"), 0);
        EXPECT_EQ(scene.ClicksOf("Second"), 0);
    }
}

TEST_F(UIHitTest, PressAndReleaseInOneFrameIsAClick) {
    Input& input = scene.engine.input();
    input.SetPointerPosition(kFirstOnly);
    input.PressButton(0);
    // Both changes arrive before a single tick. Code that looked only at whether the button is
    // held at tick time would miss this click.
    input.ReleaseButton(0);
    scene.engine.Tick(testing::kFrame);
    EXPECT_EQ(scene.ClicksOf("First"), 1);
}

TEST_F(UIHitTest, ButtonTurnedNonInteractableWhileHeldDoesNotClick) {
    Input& input = scene.engine.input();
    input.SetPointerPosition(kFirstOnly);
    input.PressButton(0);
    scene.engine.Tick(testing::kFrame);
    // The press was accepted while First was interactable, so the flag has to be looked at again
    // on release.
    first.interactable = false;
    input.ReleaseButton(0);
    scene.engine.Tick(testing::kFrame);
    EXPECT_EQ(scene.ClicksOf("First"), 0);
}

TEST_F(UIHitTest, PointerOverUIFollowsVisibleRaycastTargets) {
    UISystem& ui = scene.engine.ui();
    struct Case {
        glm::vec2 at;
        bool over;
    };
    // Second ends at x 300: (299, 99) is over it and (300, 50) is not, so the right edge is
    // exclusive.
    const Case cases[] = {
        {kFirstOnly, true}, {{600, 900}, false}, {{299, 99}, true}, {{300, 50}, false}};
    for (const Case& c : cases) {
        scene.engine.input().SetPointerPosition(c.at);
        // No button is pressed here; moving the pointer and ticking is enough to update the
        // answer.
        scene.engine.Tick(testing::kFrame);
        EXPECT_EQ(ui.PointerOverUI(), c.over) << c.at.x << "," << c.at.y;
        EXPECT_EQ(ui.IsPointerOverGameObject(), c.over);
    }
}

TEST_F(UIHitTest, DrawListIsCanvasOrderThenDepthFirst) {
    // As a child of First, the text comes directly after First and before Second, which shows that
    // the walk is depth first and not level by level.
    scene.AddLabel("FirstText", first.transform(), Rect(0, 0, 10, 10));
    Canvas& top = scene.AddCanvas("Top", 1);
    scene.AddImage("Backdrop", top.transform(), Rect(0, 0, 720, 1280));
    Canvas& bottom = scene.AddCanvas("Bottom", -1);
    scene.AddImage("World", bottom.transform(), Rect(0, 0, 720, 1280));
    // A nested canvas keeps its parent's place unless it overrides the sorting.
    Canvas& nested = scene.AddCanvas("Nested", 50, &hud.transform());
    // Nested is the HUD's last child, so its image follows Second. Its order of 50 is ignored for
    // now; otherwise the image would come after Backdrop, whose canvas has order 1.
    scene.AddImage("NestedImage", nested.transform(), Rect(0, 0, 5, 5));
    const std::vector<std::string> inPlace = {"World",  "First",       "FirstText",
                                              "Second", "NestedImage", "Backdrop"};
    EXPECT_EQ(Names(scene.engine.ui().DrawList()), inPlace);

    // Now the 50 counts against the other canvases (-1, 0 and 1) and the image moves to the very
    // end.
    nested.overrideSorting = true;
    const std::vector<std::string> onTop = {"World",  "First",    "FirstText",
                                            "Second", "Backdrop", "NestedImage"};
    EXPECT_EQ(Names(scene.engine.ui().DrawList()), onTop);
}

TEST_F(UIHitTest, InactiveOrDestroyedElementsLeaveTheDrawList) {
    second.gameObject().SetActive(false);
    EXPECT_EQ(Names(scene.engine.ui().DrawList()), (std::vector<std::string>{"First"}));
    second.gameObject().SetActive(true);
    // The reference first dangles from here on, so the rest of the test must not use it.
    scene.engine.DestroyImmediate(first.gameObject());
    EXPECT_EQ(Names(scene.engine.ui().DrawList()), (std::vector<std::string>{"Second"}));
    // x 50 is left of Second, which starts at 100, so with First gone nothing is under the
    // pointer.
    scene.Tap(kFirstOnly);  // where First was
    EXPECT_FALSE(scene.engine.ui().PointerOverUI());
}

TEST_F(UIHitTest, ButtonDestroyedBetweenPressAndReleaseIsNotClicked) {
    Input& input = scene.engine.input();
    input.SetPointerPosition(kFirstOnly);
    input.PressButton(0);
    scene.engine.Tick(testing::kFrame);
    // The button goes away after the press was taken and before the release. The release has to
    // cope with a pressed button that no longer exists.
    scene.engine.DestroyImmediate(first.gameObject());
    input.ReleaseButton(0);
    scene.engine.Tick(testing::kFrame);
    EXPECT_EQ(scene.ClicksOf("First"), 0);
}

TEST_F(UIHitTest, FaceIsDrawnWithTheDisabledTintWhileNotInteractable) {
    Image& face = *first.gameObject().GetComponent<Image>();
    face.color = {1.f, 0.5f, 0.f, 1.f};
    EXPECT_EQ(face.drawColor(), face.color);
    first.interactable = false;
    // The tint is multiplied in channel by channel and only in the drawn colour; the image's own
    // color field stays untouched.
    EXPECT_EQ(face.drawColor(), face.color * first.disabledColor);

    // An explicit target graphic takes the tint instead of the own image.
    Image& badge = scene.AddImage("Badge", first.transform(), Rect(0, 0, 10, 10));
    first.targetGraphic = &badge;
    EXPECT_EQ(face.drawColor(), face.color);
    // The tint alone is expected, which holds because the badge still has its initial colour and
    // multiplying by white changes nothing.
    EXPECT_EQ(badge.drawColor(), first.disabledColor);
}

TEST_F(UIHitTest, FindButtonPrefersAVisibleButtonOfThatName) {
    Canvas& closed = scene.AddCanvas("ClosedPopup", 5);
    Button& hiddenClaim = scene.AddButton("Claim", closed.transform(), Rect(0, 0, 10, 10));
    closed.SetEnabled(false);
    // With no visible button of that name, the hidden one is returned instead of null.
    EXPECT_EQ(scene.engine.ui().FindButton("Claim"), &hiddenClaim);

    Canvas& open = scene.AddCanvas("OpenPopup", 5);
    Button& shownClaim = scene.AddButton("Claim", open.transform(), Rect(0, 0, 10, 10));
    // Both canvases have order 5, so visibility decides here, not sorting.
    EXPECT_EQ(scene.engine.ui().FindButton("Claim"), &shownClaim);

    shownClaim.gameObject().SetActive(false);
    // Hiding the second one by its object instead of its canvas has the same effect, and the
    // search falls back to the first. Null is left for a name no button has.
    EXPECT_EQ(scene.engine.ui().FindButton("Claim"), &hiddenClaim);
    EXPECT_EQ(scene.engine.ui().FindButton("Nothing"), nullptr);
}

}  // namespace
}  // namespace engine
