/*
 * Drives the immediate-mode GUI through engine frames and checks windows, buttons, events and text
 * size. A component's OnGUI runs the closure a test stores in it, and the fixture's helpers set
 * the input and then tick once, so one helper call is one frame. Results come back through
 * variables the closure captures, or through GUI::Commands, which still holds the pass's output
 * after the tick.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/ImGuiLite.h"
#include "platform/ui/UISystem.h"

namespace engine {
namespace {

constexpr float kFrame = 1.f / 60.f;

// Runs whatever the test puts in `draw` on each GUI pass.
struct GuiUser : Component {
    std::function<void()> draw;
    void OnGUI() override {
        // Calling an empty std::function throws, so a frame with no closure set must skip it.
        if (draw) draw();
    }
};

class GUITest : public ::testing::Test {
protected:
    Engine engine;
    // Needs the engine declared above it, and keeps one GUI user alive for the whole test.
    GuiUser& user = engine.CreateObject("Diagnostics").AddComponent<GuiUser>();
    Input& input = engine.input();

    void Frame() { engine.Tick(kFrame); }
    // The last argument is the click count handed to the input, so 2 makes the press a double
    // click.
    void PressAt(glm::vec2 p, int button = 0, int clicks = 1) {
        input.SetPointerPosition(p);
        input.PressButton(button, clicks);
        Frame();
    }
    void MoveTo(glm::vec2 p) {
        input.SetPointerPosition(p);
        Frame();
    }
    void Release(int button = 0) {
        input.ReleaseButton(button);
        Frame();
    }
};

using GUIWindow = GUITest;
using GUIButton = GUITest;
using GUIEvents = GUITest;

TEST_F(GUIWindow, DraggingTheTitleBarMovesTheWindow) {
    Rect window(20, 20, 200, 100);
    // The returned rectangle is stored and passed in again on the next frame; without that the
    // window would not keep its new place.
    user.draw = [&] { window = GUI::Window(0, window, "Console"); };
    PressAt({30, 25});  // in the title bar
    // The pointer moves by (30, 40) from the press, taking the corner from (20, 20) to (50, 60).
    // The next move, by (-20, 10), gives (30, 70).
    MoveTo({60, 65});
    EXPECT_EQ(window, Rect(50, 60, 200, 100));
    MoveTo({40, 75});
    EXPECT_EQ(window, Rect(30, 70, 200, 100));
    Release();
    MoveTo({300, 300});
    EXPECT_EQ(window, Rect(30, 70, 200, 100)) << "released: the window stays";
    // An assertion that stops the test is needed here, because front() on an empty list is
    // undefined.
    ASSERT_FALSE(GUI::Commands().empty());
    EXPECT_EQ(GUI::Commands().front().kind, GuiCommand::Kind::Window);
    EXPECT_EQ(GUI::Commands().front().rect, window);
}

TEST_F(GUIWindow, PressOutsideTheTitleBarDoesNotDrag) {
    Rect window(20, 20, 200, 100);
    user.draw = [&] { window = GUI::Window(0, window, "Console"); };
    // This point lies inside the window but 60 below its top edge, so only the place of the press
    // differs from a working drag.
    PressAt({30, 80});  // in the body
    MoveTo({130, 180});
    Release();
    EXPECT_EQ(window, Rect(20, 20, 200, 100));
}

TEST_F(GUIWindow, ControlsBeforeTheDragAreaTakeTheirEventsFirst) {
    Rect window(100, 100, 300, 200);
    int clicks = 0;
    user.draw = [&] {
        window = GUI::Window(
            0, window,
            [&](int) {
                // Call order decides who gets the press: the button is asked before DragWindow,
                // which would otherwise take a press anywhere in the window. The button's
                // rectangle is relative to the window, so on screen it spans (110, 130) to (190,
                // 170) and contains the press at (120, 140).
                if (GUI::Button(Rect(10, 30, 80, 40), "Clear")) ++clicks;
                GUI::DragWindow();
            },
            "");
    };
    PressAt({120, 140});  // on the button, inside the drag area
    MoveTo({125, 145});
    Release();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window, Rect(100, 100, 300, 200));

    PressAt({300, 250});  // elsewhere in the window: drags it
    // A move of (10, -10) takes the corner from (100, 100) to (110, 90), and the click count stays
    // as it was.
    MoveTo({310, 240});
    Release();
    EXPECT_EQ(window, Rect(110, 90, 300, 200));
    EXPECT_EQ(clicks, 1);
}

TEST_F(GUIWindow, ContentsAreDrawnRelativeToTheWindow) {
    user.draw = [&] {
        GUI::Window(
            0, Rect(20, 20, 100, 50), [](int) { GUI::Label(Rect(0, 20, 100, 30), "60 fps", 40); },
            "");
    };
    Frame();
    // The window's own command comes first and its contents follow, so the label is at index 1.
    ASSERT_EQ(GUI::Commands().size(), 2u);
    const GuiCommand& label = GUI::Commands()[1];
    EXPECT_EQ(label.kind, GuiCommand::Kind::Label);
    // The label's local corner (0, 20) plus the window's corner (20, 20) gives (20, 40); the size
    // is unchanged.
    EXPECT_EQ(label.rect, Rect(20, 40, 100, 30));
    EXPECT_EQ(label.text, "60 fps");
    EXPECT_EQ(label.fontSize, 40);
}

TEST_F(GUIWindow, DoubleClickInsideIsSeenAsAlreadyConsumed) {
    struct Seen {
        GuiEventType type;
        GuiEventType rawType;
        int button;
        int clickCount;
    };
    std::vector<Seen> seen;
    user.draw = [&] {
        GUI::Window(
            0, Rect(20, 20, 100, 50), [](int) { GUI::DragWindow(); }, "");
        // Read after the window call, so the event shows what the window left of it.
        const GuiEvent& e = GUI::CurrentEvent();
        // The filter uses rawType because a consumed press has its type changed to Used while
        // rawType still says MouseDown. The release in between is left out, so two entries are
        // expected.
        if (e.rawType == GuiEventType::MouseDown)
            seen.push_back({e.type, e.rawType, e.button, e.clickCount});
    };
    PressAt({50, 50}, 1, 2);  // secondary double click inside
    Release(1);
    PressAt({500, 500}, 0, 2);  // primary double click outside
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, GuiEventType::Used);
    EXPECT_EQ(seen[0].button, 1);
    EXPECT_EQ(seen[0].clickCount, 2);
    EXPECT_EQ(seen[1].type, GuiEventType::MouseDown) << "outside, nobody took it";
}

TEST_F(GUIButton, ClickFiresOnReleaseOverTheButton) {
    int clicks = 0;
    user.draw = [&] {
        if (GUI::Button(Rect(0, 0, 100, 40), "Clear")) ++clicks;
    };
    PressAt({50, 20});
    EXPECT_EQ(clicks, 0);
    ASSERT_EQ(GUI::Commands().size(), 1u);
    // The press frame already draws the button as held, though the click is counted only on
    // release.
    EXPECT_TRUE(GUI::Commands()[0].held);
    Release();
    EXPECT_EQ(clicks, 1);

    PressAt({50, 20});
    // The press began on the button, but the pointer has left it by the time of the release, so
    // the count stays at 1.
    MoveTo({300, 300});
    Release();
    EXPECT_EQ(clicks, 1) << "released away from it";
}

TEST_F(GUIButton, UsedEventIsNotSeenByLaterControls) {
    int top = 0, bottom = 0;
    user.draw = [&] {
        // Both buttons cover the same area, so the one called first takes the press and the
        // release.
        if (GUI::Button(Rect(0, 0, 100, 40), "A")) ++top;
        if (GUI::Button(Rect(0, 0, 100, 40), "B")) ++bottom;
    };
    PressAt({50, 20});
    Release();
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 0);
}

TEST_F(GUIEvents, EventsOfOneFrameArriveOneFrameEach) {
    std::vector<GuiEventType> types;
    user.draw = [&] { types.push_back(GUI::CurrentEvent().rawType); };
    input.SetPointerPosition({10, 10});
    input.PressButton(0);
    input.ReleaseButton(0);
    input.AddScroll({0, 1});
    // Three inputs are queued before the first tick, and each pass hands out one in the order they
    // came. The fourth pass gets None, which shows that the queue has run dry.
    Frame();
    Frame();
    Frame();
    Frame();
    const std::vector<GuiEventType> expected = {GuiEventType::MouseDown, GuiEventType::MouseUp,
                                                GuiEventType::ScrollWheel, GuiEventType::None};
    EXPECT_EQ(types, expected);
}

TEST_F(GUIEvents, ScrollingTheWheelUpGivesANegativeDelta) {
    glm::vec2 delta{0.f};
    user.draw = [&] {
        if (GUI::CurrentEvent().type == GuiEventType::ScrollWheel)
            delta = GUI::CurrentEvent().delta;
    };
    input.AddScroll({0, 1});  // wheel turned away from the user
    Frame();
    // The GUI's y axis points down, so a scroll of +1 in the input arrives as -1.
    EXPECT_EQ(delta, glm::vec2(0, -1));
}

TEST_F(GUIEvents, CommandsOfAPassWithoutControlsAreGoneByTheNextDraw) {
    bool show = true;
    user.draw = [&] {
        if (show) GUI::Label(Rect(0, 0, 10, 10), "fps");
    };
    Frame();
    Frame();
    EXPECT_EQ(GUI::Commands().size(), 1u) << "one pass, one label, never piled up";
    show = false;
    Frame();         // this pass draws nothing
    // The closure still draws nothing here, so a label found afterwards could only be left over
    // from an earlier pass.
    engine.Tick(0);  // the next frame starts: its drawing sees no label
    EXPECT_TRUE(GUI::Commands().empty());
}

TEST(GUIMeasure, TextGrowsWithLengthFontSizeAndLines) {
    // The static GUI calls work on the engine's own GUI: the measure set on this engine below
    // changes what CalcSize returns.
    Engine engine;
    const glm::vec2 one = GUI::CalcSize("60 fps", 20);
    EXPECT_GT(one.x, 0.f);
    EXPECT_GT(GUI::CalcSize("60.0 ms (60 fps)", 20).x, one.x);
    EXPECT_GT(GUI::CalcSize("60 fps", 40).y, one.y);
    EXPECT_GT(GUI::CalcSize("60 fps\n16 ms", 20).y, one.y);
    // The accented letter takes more than one byte in UTF-8, so a width counted in bytes would
    // come out larger than that of the plain letter.
    EXPECT_EQ(GUI::CalcSize("é", 20).x, GUI::CalcSize("e", 20).x) << "characters, not bytes";

    engine.ui().gui().SetTextMeasure(
        [](const std::string&, int size) { return glm::vec2(1.f, static_cast<float>(size)); });
    EXPECT_EQ(GUI::CalcSize("anything", 30), glm::vec2(1, 30));
}

}  // namespace
}  // namespace engine
