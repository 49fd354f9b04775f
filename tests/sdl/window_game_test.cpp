// The real game in a real window: runs the loopway executable under Xvfb,
// takes its screenshot and checks that both the world and the HUD were drawn.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SurfacePixels.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

bool HaveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// The map in the middle, the purchase buttons along the bottom, the balance on top.
void ExpectTheWorldAndTheHud(const fs::path& shot, int width = 0, int height = 0) {
    SDL_Surface* loaded = IMG_Load(shot.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    const int w = image->w, h = image->h;
    EXPECT_LT(w, h);  // portrait
    if (width > 0) {
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }
    const SDL_Rect world{0, h / 5, w, h / 2};
    const SDL_Rect buttons{0, h - h / 10, w, h / 10};
    const SDL_Rect balance{w / 4, 0, w / 2, h / 10};
    EXPECT_GE(engine::testing::DistinctColors(image, world), 8u);
    EXPECT_GE(engine::testing::DistinctColors(image, buttons), 4u);
    EXPECT_GT(engine::testing::BrightPixels(image, balance), 50);  // the white "$100"
    SDL_FreeSurface(image);
}

// A first start asks about adverts over a dimmed screen. A short headless run
// on the same data folder answers it first, so the picture is of the game.
void AnswerTheAdvertQuestion(const fs::path& game, const fs::path& dir) {
    const fs::path script = dir / "answer.txt";
    std::FILE* f = std::fopen(script.string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("wait 0.5\npress ConsentYes\nwait 0.1\n", f);
    std::fclose(f);
    const std::string command = "env -u DISPLAY ASAN_OPTIONS=detect_leaks=0 '" + game.string() +
                                "' --headless --data-dir '" + (dir / "data").string() +
                                "' --script '" + script.string() + "' >'" +
                                (dir / "answer.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "answer.log");
}

}  // namespace

TEST(WindowGame, TheScreenshotShowsTheWorldAndTheHud) {
    const fs::path game = fs::path(LOOPWAY_BINARY_DIR) / "app" / "loopway";
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    if (!fs::exists(game)) GTEST_SKIP() << "the window build was not made";
    const engine::testing_support::TempDir folder("loopway-window-test");
    const fs::path& dir = folder.path();
    const fs::path shot = dir / "shot.png";
    AnswerTheAdvertQuestion(game, dir);
    // libdbus leaks a little when X11 video starts without a session bus; that
    // is not ours, so the leak check is off for this one child process.
    const std::string command =
        "xvfb-run -a env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" + game.string() +
        "' --data-dir '" + (dir / "data").string() + "' --seconds 3 --screenshot '" +
        shot.string() + "' >'" + (dir / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "out.txt");
    ASSERT_TRUE(fs::exists(shot));
    ExpectTheWorldAndTheHud(shot);
}

// Without any display the game runs headless, and its screenshot is drawn
// off-screen at the --window size: the same picture, no window needed.
TEST(HeadlessGame, TheScreenshotIsDrawnOffScreenAndIsNotBlank) {
    const fs::path game = fs::path(LOOPWAY_BINARY_DIR) / "app" / "loopway";
    if (!fs::exists(game)) GTEST_SKIP() << "the game was not built";
    const engine::testing_support::TempDir folder("loopway-headless-shot");
    const fs::path& dir = folder.path();
    const fs::path shot = dir / "shot.png";
    AnswerTheAdvertQuestion(game, dir);
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" +
                                game.string() + "' --headless --data-dir '" +
                                (dir / "data").string() +
                                "' --seconds 3 --speed 30 --window 540x960 --screenshot '" +
                                shot.string() + "' >'" + (dir / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "out.txt");
    ASSERT_TRUE(fs::exists(shot));
    ExpectTheWorldAndTheHud(shot, 540, 960);
}
