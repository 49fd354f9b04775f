#include "platform/sdl/SdlBackend.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <cstdlib>
#include <filesystem>

#include "SdlTestScene.h"
#include "SurfacePixels.h"
#include "platform/input/Input.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using testing::DistinctColors;
using testing::SdlTestScene;

// No display is needed: the offscreen driver draws with OpenGL and no X
// server, and the dummy driver draws in software where that is missing.
std::unique_ptr<SdlBackend> OpenHiddenWindow(bool frameTexture = true) {
    SdlOptions options;
    options.width = 540;
    options.height = 960;
    options.hidden = true;
    options.frameTexture = frameTexture;
    options.vsync = false;
    std::string error;
    for (const char* driver : {"offscreen", "dummy"}) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        if (auto backend = SdlBackend::Create(options, &error)) return backend;
    }
    ADD_FAILURE() << "no window could be opened: " << error;
    return nullptr;
}

// One folder per test process, so parallel runs of the suite never share a file.
std::filesystem::path TempFile(const std::string& name) {
    static const engine::testing_support::TempDir folder("loopway-sdl");
    return folder / (name + ".png");
}

class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend_ = OpenHiddenWindow();
        ASSERT_NE(backend_, nullptr);
        scene_.engine.SetBackend(backend_.get());
    }
    void TearDown() override { scene_.engine.SetBackend(nullptr); }

    // A reference point as a pixel of a surface the size of the saved frame.
    static SDL_Rect Area(const SDL_Surface* s, float x, float y, float w, float h) {
        const float k = static_cast<float>(s->w) / 720.f;
        return {static_cast<int>(x * k), static_cast<int>(y * k), static_cast<int>(w * k),
                static_cast<int>(h * k)};
    }

    SdlTestScene scene_;
    std::unique_ptr<SdlBackend> backend_;
};

TEST_F(SdlBackendTest, ASavedFrameShowsTheWorldAndTheHud) {
    scene_.AddCamera({0, 14, -14}, {0, 0, 0});
    scene_.AddBox("red", {-3, 0, 0}, {2, 2, 2}, {0.9f, 0.2f, 0.2f, 1});
    scene_.AddBox("blue", {3, 0, 0}, {2, 2, 2}, {0.2f, 0.3f, 0.9f, 1});
    scene_.AddBox("car", {0, 0, 3}, {1.4f, 1.1f, 2.4f}, {0.95f, 0.85f, 0.2f, 1}).label = "5";
    Transform& canvas = scene_.AddCanvas();
    Image& panel = scene_.AddGraphic<Image>("panel", canvas, Rect(40, 40, 640, 160));
    panel.sprite = "button";
    panel.color = {0.3f, 0.1f, 0.4f, 1};
    Label& balance = scene_.AddGraphic<Label>("balance", canvas, Rect(40, 40, 640, 160));
    balance.text = "$1,250";
    balance.fontSize = 64;
    balance.bold = true;
    scene_.engine.Tick(testing::kFrame);
    EXPECT_GE(backend_->lastFrame().worldTriangles, 12);

    const std::filesystem::path file = TempFile("loopway-frame");
    std::string error;
    ASSERT_TRUE(backend_->SaveScreenshot(file, &error)) << error;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* frame = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    std::filesystem::remove(file);
    ASSERT_NE(frame, nullptr);

    // The frame keeps the reference aspect, at the window's scale.
    EXPECT_EQ(frame->w, 540);
    EXPECT_EQ(frame->h, 960);
    // Ground, three boxes each with lit and shaded faces, a label.
    EXPECT_GE(DistinctColors(frame, Area(frame, 100, 400, 520, 500)), 6u);
    // The panel and the anti-aliased text over it.
    EXPECT_GE(DistinctColors(frame, Area(frame, 60, 60, 600, 120)), 3u);
    // Nothing is drawn at the bottom: only the ground is there.
    EXPECT_EQ(DistinctColors(frame, Area(frame, 0, 1200, 720, 80)), 1u);
    SDL_FreeSurface(frame);
}

TEST_F(SdlBackendTest, ThereIsNoPictureBeforeTheFirstFrameNorInAFolderThatIsNotThere) {
    std::string error;
    EXPECT_FALSE(backend_->SaveScreenshot(TempFile("never"), &error));
    EXPECT_FALSE(error.empty());
    scene_.engine.Tick(testing::kFrame);
    error.clear();
    const std::filesystem::path nowhere = "/nonexistent-folder/frame.png";
    EXPECT_FALSE(backend_->SaveScreenshot(nowhere, &error));
    EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
}

// The browser's choice: straight into the window, so no copy of the frame stays behind.
TEST(SdlBackendWithoutFrameTexture, DrawsStraightIntoTheWindowAndKeepsNoPicture) {
    std::unique_ptr<SdlBackend> backend = OpenHiddenWindow(/*frameTexture=*/false);
    ASSERT_NE(backend, nullptr);
    SdlTestScene scene;
    scene.engine.SetBackend(backend.get());
    scene.AddCamera({0, 14, -14}, {0, 0, 0});
    scene.AddBox("red", {0, 0, 0}, {2, 2, 2}, {0.9f, 0.2f, 0.2f, 1});
    scene.engine.Tick(testing::kFrame);
    EXPECT_GT(backend->lastFrame().worldTriangles, 0);
    std::string error;
    EXPECT_FALSE(backend->SaveScreenshot(TempFile("no-copy"), &error));
    EXPECT_NE(error.find("no copy of the frame"), std::string::npos) << error;
    scene.engine.SetBackend(nullptr);
}

TEST_F(SdlBackendTest, ClosingTheWindowEndsTheLoop) {
    EXPECT_TRUE(backend_->PumpEvents(scene_.engine));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(backend_->PumpEvents(scene_.engine));
    EXPECT_FALSE(backend_->PumpEvents(scene_.engine));  // and stays ended
}

TEST_F(SdlBackendTest, AClickInTheWindowReachesThePointerInReferencePoints) {
    const Letterbox box = backend_->letterbox();
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.clicks = 1;
    click.button.x = 135;  // a quarter across, a quarter down the 540 x 960 window
    click.button.y = 240;
    ASSERT_EQ(SDL_PushEvent(&click), 1);
    EXPECT_TRUE(backend_->PumpEvents(scene_.engine));
    const Input& input = scene_.engine.input();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    const glm::vec2 expected = box.WindowToReference({135, 240});
    EXPECT_NEAR(input.mousePosition().x, expected.x, 1e-3f);
    EXPECT_NEAR(input.mousePosition().y, expected.y, 1e-3f);
    EXPECT_NEAR(expected.x, 180.f, 1e-3f);
    EXPECT_NEAR(expected.y, 320.f, 1e-3f);
}

TEST_F(SdlBackendTest, ALongStallCountsAsATenthOfASecond) {
    EXPECT_FLOAT_EQ(backend_->NextFrameTime(scene_.engine), 1.f / 60.f);  // the first frame
    SDL_Delay(150);
    EXPECT_FLOAT_EQ(backend_->NextFrameTime(scene_.engine), 0.1f);
}

SDL_Event WindowEvent(const SdlBackend& backend, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = backend.windowId();
    return e;
}

// The window system's word on focus pauses the game and resumes it: game time
// stands still between, and the first frame back is an ordinary one.
TEST_F(SdlBackendTest, LosingTheFocusOrBeingMinimisedPausesTheGameUntilItIsBack) {
    struct Case {
        const char* what;
        Uint8 away;
        Uint8 back;
    };
    const Case cases[] = {
        {"another window takes the focus", SDL_WINDOWEVENT_FOCUS_LOST,
         SDL_WINDOWEVENT_FOCUS_GAINED},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
    };
    Engine& engine = scene_.engine;
    for (const Case& c : cases) {
        engine.Tick(backend_->NextFrameTime(engine));
        SDL_Event away = WindowEvent(*backend_, c.away);
        ASSERT_EQ(SDL_PushEvent(&away), 1);
        ASSERT_TRUE(backend_->PumpEvents(engine));
        EXPECT_TRUE(engine.suspended()) << c.what;
        const double time = engine.time().time();
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(backend_->PumpEvents(engine));
            engine.Tick(backend_->NextFrameTime(engine));
        }
        EXPECT_EQ(engine.time().time(), time) << c.what;

        SDL_Event back = WindowEvent(*backend_, c.back);
        ASSERT_EQ(SDL_PushEvent(&back), 1);
        ASSERT_TRUE(backend_->PumpEvents(engine));
        EXPECT_FALSE(engine.suspended()) << c.what;
        EXPECT_FLOAT_EQ(backend_->NextFrameTime(engine), 1.f / 60.f) << c.what;
    }
}

TEST_F(SdlBackendTest, AGameThatRunsInTheBackgroundPlaysOnWithoutTheFocus) {
    Engine& engine = scene_.engine;
    engine.SetRunInBackground(true);
    SDL_Event away = WindowEvent(*backend_, SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_EQ(SDL_PushEvent(&away), 1);
    ASSERT_TRUE(backend_->PumpEvents(engine));
    EXPECT_FALSE(engine.suspended());
    const double time = engine.time().time();
    engine.Tick(backend_->NextFrameTime(engine));
    EXPECT_GT(engine.time().time(), time);
}

}  // namespace
}  // namespace engine

// SDL settles on its invisible offscreen driver when no window system answers;
// the game must then hear "no display" and run headless, not draw unseen.
TEST(SdlBackendNoDisplay, WithoutAWindowSystemNoWindowIsOpened) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::string error;
    auto backend = engine::SdlBackend::Create(engine::SdlOptions{}, &error);
    EXPECT_EQ(backend, nullptr);
    EXPECT_FALSE(error.empty());
}

// Without any display, a frame is still drawn (by the software renderer into
// a picture in memory) and saved: the headless game's --screenshot.
TEST(SdlBackendOffscreen, DrawsAndSavesAFrameWithoutAnyDisplay) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::string error;
    auto picture = engine::SdlBackend::CreateOffscreen({360, 640}, &error);
    ASSERT_NE(picture, nullptr) << error;
    EXPECT_TRUE(picture->offscreen());
    EXPECT_EQ(picture->rendererName(), "software");

    engine::testing::SdlTestScene scene;
    scene.AddCamera({0, 14, -14}, {0, 0, 0});
    scene.AddBox("red", {-3, 0, 0}, {2, 2, 2}, {0.9f, 0.2f, 0.2f, 1});
    scene.AddBox("blue", {3, 0, 0}, {2, 2, 2}, {0.2f, 0.3f, 0.9f, 1});
    engine::Transform& canvas = scene.AddCanvas();
    auto& label =
        scene.AddGraphic<engine::Label>("balance", canvas, engine::Rect(40, 40, 640, 160));
    label.text = "$1,250";
    label.fontSize = 64;
    scene.Settle();  // headless: the camera brain picks its camera
    picture->Render(scene.engine);

    static const engine::testing_support::TempDir folder("loopway-offscreen");
    const std::filesystem::path file = folder / "frame.png";
    ASSERT_TRUE(picture->SaveScreenshot(file, &error)) << error;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* frame = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->w, 360);
    EXPECT_EQ(frame->h, 640);
    // Not blank: the ground, the lit and shaded faces of both boxes, and text.
    EXPECT_GE(engine::testing::DistinctColors(frame, {0, 0, 360, 640}), 8u);
    EXPECT_GE(engine::testing::DistinctColors(frame, {20, 20, 320, 80}), 3u) << "no text drawn";
    SDL_FreeSurface(frame);
    EXPECT_TRUE(picture->PumpEvents(scene.engine)) << "no events, and no end, off-screen";
}
