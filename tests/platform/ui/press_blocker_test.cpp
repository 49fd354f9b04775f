/*
 * Checks that a panel with a PressBlocker keeps primary presses from the game while its own button
 * still works. Each test sends pointer input through engine frames and compares two records: what
 * a watching component read from Input, and which buttons the scene tallied. Together they show
 * who received a press, both while the blocker is active and once it is hidden, disabled or
 * released.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/PressBlocker.h"
#include "tests/platform/ui/UiScene.h"

namespace engine {
namespace {

using testing::UiScene;

// What a component of the game reads of the primary pointer, frame by frame.
class PointerWatcher : public Component {
public:
    int downs = 0, heldFrames = 0, ups = 0;
    void Update() override {
        // The counters add up over frames, so a test that sends several presses must reset them
        // itself if it wants figures for one.
        const Input& input = engine().input();
        downs += input.GetMouseButtonDown(0) ? 1 : 0;
        heldFrames += input.GetMouseButton(0) ? 1 : 0;
        ups += input.GetMouseButtonUp(0) ? 1 : 0;
    }
    int Total() const { return downs + heldFrames + ups; }
};

// A HUD button under a covering panel (an advert) that has a close button of its own.
class PressBlockerTest : public ::testing::Test {
protected:
    UiScene scene;
    Canvas& hud = scene.AddCanvas("Hud", 0);
    Button& hudButton = scene.AddButton("HudButton", hud.transform(), Rect(0, 0, 200, 100));
    // The higher sorting order puts this canvas above the HUD. The cover spans (0, 0) to (720,
    // 600), which hides the HUD button completely, and the close button lies within it.
    Canvas& overlays = scene.AddCanvas("Overlays", 100);
    Image& cover = scene.AddImage("Advert", overlays.transform(), Rect(0, 0, 720, 600));
    Button& close = scene.AddButton("AdClose", cover.transform(), Rect(500, 500, 200, 80));
    PressBlocker& blocker = cover.gameObject().AddComponent<PressBlocker>();
    PointerWatcher& game = scene.engine.CreateObject("Game").AddComponent<PointerWatcher>();

    // Down, held for three frames, up.
    void Hold(glm::vec2 at) {
        Input& input = scene.engine.input();
        input.SetPointerPosition(at);
        input.PressButton(0);
        // The press is set once and stays down over three ticks, so an unblocked watcher sees one
        // down and three held frames, then one up.
        for (int i = 0; i < 3; ++i) scene.engine.Tick(testing::kFrame);
        input.ReleaseButton(0);
        scene.engine.Tick(testing::kFrame);
    }
};

TEST_F(PressBlockerTest, APressOnTheCoverOrItsButtonNeverReachesTheGame) {
    struct Case {
        const char* what;
        glm::vec2 at;
        int closeClicks;
    };
    // The points tell apart a button on the cover, a button beneath it and no button at all; only
    // the first may produce a click.
    const Case cases[] = {{"on the close button", {600, 540}, 1},
                          {"on the cover over a HUD button", {50, 50}, 0},
                          {"on the bare cover", {360, 300}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.clicks.clear();
        game.downs = game.heldFrames = game.ups = 0;
        Hold(c.at);
        EXPECT_EQ(game.Total(), 0) << "no down, held or up for the game";
        EXPECT_EQ(scene.ClicksOf("AdClose"), c.closeClicks)
            << "the cover's own button still clicks";
        EXPECT_EQ(scene.ClicksOf("HudButton"), 0);
        // Hold may already have clicked the close button once, so the tally is emptied before the
        // tap is counted. The watcher needs no reset, as its total was just found to be zero.
        scene.clicks.clear();
        scene.Tap(c.at);
        EXPECT_EQ(game.Total(), 0) << "a tap (down one frame, up the next)";
        EXPECT_EQ(scene.ClicksOf("AdClose"), c.closeClicks);
    }
}

TEST_F(PressBlockerTest, PressAndReleaseInOneFrameOnTheCoverIsTheCoversToo) {
    Input& input = scene.engine.input();
    input.SetPointerPosition({600, 540});
    input.PressButton(0);
    // Down and up both arrive before a single tick, so the blocker has no earlier frame in which
    // to claim the press, yet the game must not see either half.
    input.ReleaseButton(0);
    scene.engine.Tick(testing::kFrame);
    EXPECT_EQ(scene.ClicksOf("AdClose"), 1);
    EXPECT_EQ(game.Total(), 0);
}

TEST_F(PressBlockerTest, PressesElsewhereOrWithTheCoverGoneReachTheGameWhole) {
    struct Case {
        const char* what;
        glm::vec2 at;
        std::function<void()> before;
    };
    // The cases run in order on one scene and keep their changes: the third must show the cover
    // again, or the cover hidden by the second would explain the result instead of the disabled
    // blocker.
    const Case cases[] = {
        {"below the cover", {360, 900}, [] {}},
        {"cover hidden", {360, 300}, [this] { cover.gameObject().SetActive(false); }},
        {"blocker switched off", {360, 300}, [this] {
             cover.gameObject().SetActive(true);
             blocker.SetEnabled(false);
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        game.downs = game.heldFrames = game.ups = 0;
        Hold(c.at);
        EXPECT_EQ(game.downs, 1);
        // The frame of the press counts as held as well, while the frame of the release does not:
        // three ticks down give three.
        EXPECT_EQ(game.heldFrames, 3);
        EXPECT_EQ(game.ups, 1);
    }
}

TEST_F(PressBlockerTest, ThePressAfterATakenOneIsTheGamesAgain) {
    Hold({360, 300});
    ASSERT_EQ(game.Total(), 0);
    // A claim that outlived its release would swallow the next press too, so it is checked before
    // the tap outside the cover.
    EXPECT_FALSE(scene.engine.input().primaryPressTaken()) << "released: nothing is taken";
    scene.Tap({360, 900});
    EXPECT_EQ(game.downs, 1);
    EXPECT_EQ(game.ups, 1);
}

// A question that must be answered: while it is shown no press anywhere
// reaches the game or another button, on the frame or off it.
TEST_F(PressBlockerTest, AModalCoverTakesEveryPressWhereverItLandsUntilItIsGone) {
    // This button starts at y 800, below the cover's lower edge at 600, so only the modal setting
    // can keep a press from it.
    Button& below = scene.AddButton("Below", hud.transform(), Rect(0, 800, 200, 100));
    blocker.modal = true;
    struct Case {
        const char* what;
        glm::vec2 at;
        int closeClicks;
    };
    const Case cases[] = {{"on a HUD button beside the cover", {100, 850}, 0},
                          {"on open ground", {500, 1000}, 0},
                          {"on a bar beside the frame", {-40, 640}, 0},
                          {"on the cover's own button", {600, 540}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.clicks.clear();
        game.downs = game.heldFrames = game.ups = 0;
        Hold(c.at);
        scene.Tap(c.at);
        EXPECT_EQ(game.Total(), 0) << "the game sees no press";
        EXPECT_EQ(scene.ClicksOf("Below"), 0);
        // Hold and Tap each complete one click, so the close button is expected to count two.
        EXPECT_EQ(scene.ClicksOf("AdClose"), 2 * c.closeClicks);
        EXPECT_TRUE(scene.engine.ui().PointerOverUI()) << "no drag starts there";
        EXPECT_EQ(scene.engine.ui().ButtonAt(c.at), c.closeClicks ? &close : nullptr);
        // Even outside the cover, and at a negative x, the ray must hit the cover itself; the
        // result is dereferenced, so a miss here would be a null pointer.
        EXPECT_EQ(scene.engine.ui().Raycast(c.at)->gameObject().name,
                  c.closeClicks ? "AdClose" : "Advert");
    }
    // The modal flag stays set, so this shows that hiding the cover is enough to end the block.
    cover.gameObject().SetActive(false);
    scene.clicks.clear();
    scene.Tap({100, 850});
    EXPECT_EQ(scene.ClicksOf("Below"), 1) << "answered: the screen is the game's again";
    EXPECT_EQ(scene.engine.ui().ButtonAt({100, 850}), &below);
}

}  // namespace
}  // namespace engine
