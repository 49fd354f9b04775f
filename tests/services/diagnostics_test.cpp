/*
 * Checks the on-screen diagnostics: the FPS label's reaction to mouse events, its smoothing and
 * drawing, and the switch that installs label and debug console. The event tests build an engine
 * without loading a scene and pass hand-made GUI events straight to the label, so no window system
 * is involved. The drawing test ticks the engine instead, and the overlay test boots the whole
 * facade once with logs off and once with logs on.
 */
#include <gtest/gtest.h>

#include "services/FPSLabel.h"
#include "services/IngameDebugConsole.h"
#include "services/LogsSetting.h"
#include "tests/services/ServicesFixture.h"

namespace {

class DiagnosticsTest : public ServicesFixture {
protected:
    // No scene is loaded, so there is no facade here. The returned reference belongs to the engine
    // and ends with it.
    FPSLabel& MakeLabel() {
        MakeEngine();
        return engine->CreateObject("FPS Label").AddComponent<FPSLabel>();
    }
    static engine::GuiEvent DoubleClick(int button, glm::vec2 at, bool usedByWindow = true) {
        engine::GuiEvent e;
        e.rawType = engine::GuiEventType::MouseDown;
        // rawType keeps what the mouse did, while type turns to Used once a window has taken the
        // event. The label can therefore tell a click it received from one that merely happened.
        e.type = usedByWindow ? engine::GuiEventType::Used : engine::GuiEventType::MouseDown;
        e.button = button;
        e.clickCount = 2;
        e.mousePosition = at;
        return e;
    }
    static engine::GuiEvent Scroll(float dy, glm::vec2 at) {
        engine::GuiEvent e;
        e.rawType = e.type = engine::GuiEventType::ScrollWheel;
        e.delta = {0, dy};
        e.mousePosition = at;
        return e;
    }
};

TEST_F(DiagnosticsTest, ASecondaryDoubleClickCyclesTheLabelColours) {
    FPSLabel& label = MakeLabel();
    label.m_WindowRect = {20, 20, 200, 60};
    // The label starts white, so five double clicks give blue, red, green, black and white again,
    // which brings the index back to 0.
    const glm::vec4 expected[] = {
        {0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    EXPECT_EQ(label.m_LabelStyle.textColor, glm::vec4(1, 1, 1, 1));
    for (const auto& colour : expected) {
        label.HandleEvent(DoubleClick(1, {50, 40}));
        EXPECT_EQ(label.m_LabelStyle.textColor, colour);
    }
    // Outside the window, or not taken by it, nothing changes.
    label.HandleEvent(DoubleClick(1, {500, 500}));
    // The position is inside the window, but type is still MouseDown, so the window did not take
    // the click.
    label.HandleEvent(DoubleClick(1, {50, 40}, false));
    EXPECT_EQ(label.m_ColorIndex, 0);
}

TEST_F(DiagnosticsTest, TheLabelReactsToClicksAndScrolls) {
    FPSLabel& label = MakeLabel();
    label.m_WindowRect = {20, 20, 200, 60};
    // The first primary double click turns the milliseconds off and the second turns them on. A
    // delta of 0.02 s reads as 1 / 0.02 = 50 fps, or 20.0 ms.
    label.HandleEvent(DoubleClick(0, {50, 40}));
    EXPECT_FALSE(label.m_ShowMSec);
    label.m_DeltaTime = 0.02f;
    EXPECT_EQ(label.FormatText(), "50 fps");
    label.HandleEvent(DoubleClick(0, {50, 40}));
    EXPECT_EQ(label.FormatText(), "20.0 ms (50 fps)");

    // Thirty notches are more than enough to hit the upper limit of 0.25. One notch the other way
    // gives 0.24, so a notch is worth 0.01 and the excess scrolling was not stored up.
    for (int i = 0; i < 30; ++i) label.HandleEvent(Scroll(-1, {50, 40}));
    EXPECT_FLOAT_EQ(label.m_HeightPercentage, 0.25f);
    label.HandleEvent(Scroll(1, {50, 40}));
    EXPECT_NEAR(label.m_HeightPercentage, 0.24f, 1e-5f);
    label.HandleEvent(Scroll(1, {500, 500}));
    EXPECT_NEAR(label.m_HeightPercentage, 0.24f, 1e-5f);

    label.m_WindowRect.x = 300;
    // The middle button resets size and position even from outside the window and with the event
    // unused, so a label that was dragged away can be brought back.
    label.HandleEvent(DoubleClick(2, {600, 900}, false));
    EXPECT_FLOAT_EQ(label.m_HeightPercentage, FPSLabel::HEIGHT_PERCENTAGE);
    EXPECT_EQ(label.m_WindowRect.x, 20.f);
}

TEST_F(DiagnosticsTest, TheLabelDrawsAWindowEachGuiPassAndSmoothsInRealTime) {
    FPSLabel& label = MakeLabel();
    // With the time scale at 0 scaled time stands still, so the delta can approach 1/60 only if
    // the label measures unscaled time. A hundred ticks give the smoothing time to settle within
    // 0.0001.
    engine->time().SetTimeScale(0.f);
    for (int i = 0; i < 100; ++i) engine->Tick(1.f / 60.f);
    EXPECT_NEAR(label.m_DeltaTime, 1.f / 60.f, 1e-4f);
    EXPECT_NE(label.m_LabelText.find("fps"), std::string::npos);
    EXPECT_GT(label.m_WindowRect.width, 5.f);
    EXPECT_EQ(label.m_LabelStyle.fontSize, 64);
}

TEST_F(DiagnosticsTest, TheOverlayIsInstalledOnlyWhileTheLogSwitchIsOn) {
    for (const bool logs : {false, true}) {
        SCOPED_TRACE(logs);
        // The facade takes the switch while the boot scene loads, so it has to be set before Boot.
        enableLogs = logs;
        Boot();
        LogsSetting::OnAfterSceneLoadRuntimeMethod();
        // The second call must find the existing objects; otherwise the counts below would be 2.
        LogsSetting::OnAfterSceneLoadRuntimeMethod();
        EXPECT_EQ(engine->FindObjectsOfType<FPSLabel>().size(), logs ? 1u : 0u);
        EXPECT_EQ(engine->FindObjectsOfType<IngameDebugConsole>().size(), logs ? 1u : 0u);
        EXPECT_EQ(hub->console().attached(), logs);
        // A frame rate of -1 means the hook left the engine's setting alone.
        EXPECT_EQ(engine->time().targetFrameRate(), logs ? 60 : -1);
        if (logs) {
            EXPECT_NE(engine->Find("FPS Label"), nullptr);
            engine::Log::Info("reaches the console");
            const auto lines = hub->console().Lines();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().text, "reaches the console");
            engine->LoadSceneNow(1);
            EXPECT_EQ(engine->FindObjectsOfType<FPSLabel>().size(), 1u);
        }
        // Boot builds an engine only if there is none, so the next round needs this one gone.
        engine.reset();
        ServiceSdks::Reset();
    }
}

}  // namespace
