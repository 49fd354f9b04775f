/*
 * Checks the polygon builders and the cutting done by Fill by measuring their results rather than
 * comparing vertices. Total area shows how much was kept and a bounding box shows where it lies; a
 * result passes only when both agree, so the pieces may be split up in whatever way Fill likes.
 */
#include "platform/sdl/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Overlapping pieces count twice here, so a cut that covers some part twice shows up as too much
// area.
float TotalArea(const std::vector<Polygon>& pieces) {
    float sum = 0.f;
    for (const Polygon& p : pieces) sum += shapes::Area(p);
    return sum;
}

// An empty list passes, so this needs an area check beside it. The small margin absorbs float
// rounding at the edges.
bool InsideAll(const std::vector<Polygon>& pieces, glm::vec2 min, glm::vec2 max) {
    for (const Polygon& p : pieces)
        for (glm::vec2 v : p)
            if (v.x < min.x - 1e-3f || v.y < min.y - 1e-3f || v.x > max.x + 1e-3f ||
                v.y > max.y + 1e-3f)
                return false;
    return true;
}

struct FillCase {
    FillMethod method;
    float amount;
    // Equals the amount in every case because the radial ones stop at eighths of a turn. Between
    // those a square's area does not follow the angle: a twelfth of a turn covers about 0.072 of
    // it.
    float areaFraction;
    glm::vec2 shownMin, shownMax;  // every piece lies inside this part of the 100 x 100 square
};

TEST(ShapesFill, ShowsTheFractionOfTheSquareFromItsOrigin) {
    const glm::vec2 min{0, 0}, max{100, 100};  // screen axes: y grows downwards
    const FillCase cases[] = {
        {FillMethod::Horizontal, 0.25f, 0.25f, {0, 0}, {25, 100}},
        {FillMethod::Horizontal, 1.f, 1.f, {0, 0}, {100, 100}},
        {FillMethod::Vertical, 0.3f, 0.3f, {0, 70}, {100, 100}},      // from the bottom
        {FillMethod::Radial360, 0.125f, 0.125f, {50, 0}, {100, 50}},  // twelve to half past one
        {FillMethod::Radial360, 0.25f, 0.25f, {50, 0}, {100, 50}},
        {FillMethod::Radial360, 0.5f, 0.5f, {50, 0}, {100, 100}},  // the right half
        {FillMethod::Radial360, 0.75f, 0.75f, {0, 0}, {100, 100}},
        {FillMethod::Radial360, 0.875f, 0.875f, {0, 0}, {100, 100}},  // to half past ten
    };
    const Polygon square = shapes::Rectangle(min, max);
    for (const FillCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "method " << static_cast<int>(c.method) << " amount " << c.amount);
        const auto pieces = shapes::Fill(square, min, max, c.method, c.amount);
        EXPECT_NEAR(TotalArea(pieces), c.areaFraction * 10000.f, 1.f);
        EXPECT_TRUE(InsideAll(pieces, c.shownMin, c.shownMax));
    }
}

TEST(ShapesFill, NothingIsShownForAnEmptyOrInvalidAmount) {
    const Polygon square = shapes::Rectangle({0, 0}, {10, 10});
    // NaN compares false with everything, so a plain test for amount <= 0 would let it through.
    for (float amount : {0.f, -1.f, std::nanf("")})
        for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360})
            EXPECT_TRUE(shapes::Fill(square, {0, 0}, {10, 10}, m, amount).empty());
}

TEST(ShapesFill, ARoundShapeIsCutAlongItsOwnOutline) {
    const Polygon disc = shapes::Ellipse({50, 50}, {50, 50}, 96);
    const float whole = shapes::Area(disc);
    // The outline has straight sides, so it falls a little short of the circle: about 7848 against
    // 7854 for 96 equal sides.
    EXPECT_NEAR(whole, 3.14159f * 2500.f, 30.f);
    const auto half = shapes::Fill(disc, {0, 0}, {100, 100}, FillMethod::Horizontal, 0.5f);
    EXPECT_NEAR(TotalArea(half), whole * 0.5f, 1.f);
    const auto quarter = shapes::Fill(disc, {0, 0}, {100, 100}, FillMethod::Radial360, 0.25f);
    EXPECT_NEAR(TotalArea(quarter), whole * 0.25f, 1.f);
}

TEST(Shapes, RoundedCornersStayInsideTheRectangleAndClampTheirRadius) {
    const glm::vec2 min{10, 20}, max{110, 60};
    const Polygon card = shapes::RoundedRectangle(min, max, 8.f, 4);
    EXPECT_TRUE(InsideAll({card}, min, max));
    EXPECT_LT(shapes::Area(card), 100.f * 40.f);
    // Each corner can lose less than its 8 x 8 square, so the area stays above 4000 - 256 = 3744.
    EXPECT_GT(shapes::Area(card), 100.f * 40.f - 4.f * 8.f * 8.f);
    // A radius beyond half the height makes a pill, never a bow-tie.
    const Polygon pill = shapes::RoundedRectangle(min, max, 500.f, 8);
    EXPECT_TRUE(InsideAll({pill}, min, max));
    // The radius is clamped to 20, half the height, leaving a 60 x 40 middle and two half discs:
    // 2400 + 1257, less what the straight-sided arcs cut off.
    EXPECT_NEAR(shapes::Area(pill), 60.f * 40.f + 3.14159f * 400.f, 20.f);
}

}  // namespace
}  // namespace engine
