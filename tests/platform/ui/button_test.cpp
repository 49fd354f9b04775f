/*
 * Checks when a button accepts a press and how its click listeners behave when the list changes,
 * even in the middle of a click. The fixture tests call Press directly, without pointer input or a
 * frame, and read the result from its return value and the scene's tally. The listener tests use a
 * bare ClickEvent and record the calls in order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ClickEvent.h"
#include "tests/platform/ui/UiScene.h"

namespace engine {
namespace {

using testing::UiScene;

// A button inside a panel inside a canvas, so each level can hide it.
class ButtonPress : public ::testing::Test {
protected:
    // Members are initialised in the order of declaration: the scene must come first and each
    // parent before its child, since every later line uses the references above it.
    UiScene scene;
    Canvas& canvas = scene.AddCanvas("Hud");
    Image& panel = scene.AddImage("Panel", canvas.transform(), Rect(0, 0, 720, 300));
    Button& button = scene.AddButton("AddCar", panel.transform(), Rect(10, 10, 100, 100));
};

TEST_F(ButtonPress, VisibleInteractableButtonClicks) {
    EXPECT_TRUE(button.Press());
    EXPECT_EQ(scene.ClicksOf("AddCar"), 1);
}

TEST_F(ButtonPress, HiddenOrNonInteractableButtonIgnoresThePress) {
    struct Case {
        const char* what;
        std::function<void()> hide;
        std::function<void()> show;
    };
    // Each case hides the button at one level and then undoes exactly that, so the cases do not
    // build on each other.
    const std::vector<Case> cases = {
        {"object inactive", [&] { button.gameObject().SetActive(false); },
         [&] { button.gameObject().SetActive(true); }},
        {"parent inactive", [&] { panel.gameObject().SetActive(false); },
         [&] { panel.gameObject().SetActive(true); }},
        {"canvas disabled", [&] { canvas.SetEnabled(false); }, [&] { canvas.SetEnabled(true); }},
        {"button component disabled", [&] { button.SetEnabled(false); },
         [&] { button.SetEnabled(true); }},
        {"not interactable", [&] { button.interactable = false; },
         [&] { button.interactable = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.hide();
        EXPECT_FALSE(button.Press());
        EXPECT_EQ(scene.ClicksOf("AddCar"), 0);
        c.show();
        // The accepted press after restoring shows that the hidden state alone caused the refusal.
        EXPECT_TRUE(button.Press());
        // That press left a count of 1, which would break the zero check of the next case.
        scene.clicks.clear();
    }
}

TEST_F(ButtonPress, BareButtonOutsideACanvasCanStillBePressedByName) {
    auto& bare = scene.engine.CreateObject("Retry").AddComponent<Button>();
    // This button was not made by AddButton, so the scene's tally knows nothing of it and a local
    // counter is needed.
    int clicks = 0;
    bare.onClick.AddListener([&] { ++clicks; });
    EXPECT_EQ(scene.engine.ui().FindButton("Retry"), &bare);
    EXPECT_TRUE(bare.Press());
    EXPECT_EQ(clicks, 1);
}

TEST(ButtonListeners, AddRemoveAndRemoveAll) {
    ClickEvent onClick;
    std::vector<std::string> calls;
    const int a = onClick.AddListener([&] { calls.push_back("a"); });
    const int b = onClick.AddListener([&] { calls.push_back("b"); });
    onClick.AddListener([&] { calls.push_back("c"); });
    EXPECT_NE(a, b);
    onClick.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));

    calls.clear();
    onClick.RemoveListener(b);
    onClick.RemoveListener(12345);  // unknown ids are ignored
    onClick.Invoke();
    // The remaining listeners keep the order in which they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));

    calls.clear();
    onClick.RemoveAllListeners();
    onClick.Invoke();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(onClick.ListenerCount(), 0u);
}

TEST(ButtonListeners, ChangesDuringAClickTakeEffectAsDocumented) {
    ClickEvent onClick;
    std::vector<std::string> calls;
    // The first listener needs the id of one added after it, so it captures this variable by
    // reference and reads it only when invoked.
    int second = 0;
    onClick.AddListener([&] {
        calls.push_back("first");
        onClick.RemoveListener(second);
        onClick.AddListener([&] { calls.push_back("added"); });
    });
    second = onClick.AddListener([&] { calls.push_back("second"); });
    onClick.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"})) << "removed is skipped, added waits";
    calls.clear();
    // The first listener would add another on every further Invoke, so the list is emptied before
    // the last check.
    onClick.RemoveAllListeners();
    onClick.AddListener([&] { calls.push_back("only"); });
    onClick.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"only"}));
}

TEST_F(ButtonPress, ListenerMayDestroyItsOwnButton) {
    bool after = false;
    // The tally's listener from AddButton runs first, then this one destroys the button, and the
    // next must still run. After Press the button reference is dangling, which is why the last
    // check looks it up by name.
    button.onClick.AddListener([&] { scene.engine.DestroyImmediate(button.gameObject()); });
    button.onClick.AddListener([&] { after = true; });
    EXPECT_TRUE(button.Press());
    EXPECT_TRUE(after);
    EXPECT_EQ(scene.engine.ui().FindButton("AddCar"), nullptr);
}

}  // namespace
}  // namespace engine
