/*
 * Checks the arithmetic that fits a 720 x 1280 reference frame into a window of another shape. One
 * group of tests maps mouse positions into the frame and looks at its scale and origin, including
 * for a window without size. The last test covers choosing a window size for a given screen.
 */
#include "platform/sdl/Letterbox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

struct LetterboxCase {
    const char* what;
    glm::vec2 outputPixels;
    glm::vec2 windowPoints;
    glm::vec2 windowPoint;
    glm::vec2 reference;
};

TEST(Letterbox, MapsWindowPointsToTheReferenceFrame) {
    // A point is turned from window points into output pixels, moved by the frame's origin and
    // divided by the scale. On the left bar that gives (70 - 140) / 1 = -70: positions outside the
    // frame are not clamped, so callers can tell them apart.
    const LetterboxCase cases[] = {
        {"exact fit, top left", {720, 1280}, {720, 1280}, {0, 0}, {0, 0}},
        {"exact fit, bottom right", {720, 1280}, {720, 1280}, {720, 1280}, {720, 1280}},
        {"smaller window, centre", {540, 960}, {540, 960}, {270, 480}, {360, 640}},
        {"smaller window, corner", {540, 960}, {540, 960}, {540, 960}, {720, 1280}},
        // 1000 x 1280: the frame is 720 wide, with 140-pixel bars left and right.
        {"bars at the sides, frame edge", {1000, 1280}, {1000, 1280}, {140, 0}, {0, 0}},
        {"bars at the sides, centre", {1000, 1280}, {1000, 1280}, {500, 640}, {360, 640}},
        {"on the left bar", {1000, 1280}, {1000, 1280}, {70, 640}, {-70, 640}},
        // 720 x 2000: bars of 360 above and below.
        {"bars above and below", {720, 2000}, {720, 2000}, {360, 360}, {360, 0}},
        {"on the bottom bar", {720, 2000}, {720, 2000}, {0, 1700}, {0, 1340}},
        // Landscape 1920 x 1080: scale 1080 / 1280, frame 607.5 wide from x 656.25.
        {"landscape, centre", {1920, 1080}, {1920, 1080}, {960, 540}, {360, 640}},
        // High DPI: twice the pixels of the points the mouse reports.
        {"high DPI, centre", {1080, 1920}, {540, 960}, {270, 480}, {360, 640}},
        {"high DPI, corner", {1080, 1920}, {540, 960}, {540, 960}, {720, 1280}},
    };
    for (const LetterboxCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Letterbox box(c.outputPixels, c.windowPoints);
        const glm::vec2 r = box.WindowToReference(c.windowPoint);
        EXPECT_NEAR(r.x, c.reference.x, 1e-3f);
        EXPECT_NEAR(r.y, c.reference.y, 1e-3f);
    }
}

TEST(Letterbox, KeepsTheAspectAndCentresTheFrame) {
    const Letterbox wide({1000, 1280}, {1000, 1280});
    EXPECT_FLOAT_EQ(wide.scale(), 1.f);
    EXPECT_EQ(wide.origin(), glm::vec2(140, 0));
    EXPECT_EQ(wide.size(), glm::vec2(720, 1280));

    // The smaller ratio wins: 540 / 720 = 0.75 against 1600 / 1280 = 1.25. The frame is then 960
    // high, leaving (1600 - 960) / 2 = 320 above it.
    const Letterbox tall({540, 1600}, {540, 1600});
    EXPECT_FLOAT_EQ(tall.scale(), 0.75f);
    EXPECT_EQ(tall.origin(), glm::vec2(0, 320));
    // The far corner maps to 720 * 0.75 = 540 and 1280 * 0.75 + 320 = 1280.
    EXPECT_EQ(tall.ReferenceToPixel({720, 1280}), glm::vec2(540, 1280));
}

TEST(Letterbox, AWindowOfNoSizeStillMapsToFiniteNumbers) {
    const Letterbox box({0, 0}, {0, 0});
    const glm::vec2 r = box.WindowToReference({10, 10});
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
    // Mapping to the reference frame divides by the scale, so it must stay above zero even when
    // the window reports no size.
    EXPECT_GT(box.scale(), 0.f);
}

TEST(FitWindow, TheReferenceFrameShrinksToTheScreenKeepingItsShape) {
    struct Case {
        const char* what;
        glm::ivec2 usable;
        glm::ivec2 expected;
    };
    // When height is the limit, 40 of it stays free: 1040 gives 1000, and 1000 * 720 / 1280 =
    // 562.5 is cut to 562. When width is the limit it is used in full: 600 * 1280 / 720 = 1066.7
    // becomes 1066. The frame is never enlarged, and an unknown screen size leaves it as it is.
    const Case cases[] = {
        {"a tall screen takes it whole", {1280, 1400}, {720, 1280}},
        {"a 1080p desktop, less a title bar", {1920, 1040}, {562, 1000}},
        {"a small laptop", {1366, 728}, {387, 688}},
        {"a narrow screen", {600, 2000}, {600, 1066}},
        {"nothing known of the screen", {0, 0}, {720, 1280}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitWindow({720, 1280}, c.usable), c.expected) << c.what;
}

}  // namespace
}  // namespace engine
