#include "platform/sdl/WorldRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "SdlTestScene.h"
#include "platform/camera/CameraBrain.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/BadgeRenderer.h"
#include "platform/render/ModelRenderer.h"
#include "platform/render/RibbonRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {
namespace {

using testing::SdlTestScene;

const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kBlue{0, 0, 1, 1};

bool Finite(const WorldTriangle& t) {
    for (const glm::vec2& p : t.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return std::isfinite(t.depth);
}

// Looking along +z from the origin, the way the world's camera does by default.
class WorldRendererTest : public ::testing::Test {
protected:
    void SetUp() override { scene_.AddCamera({0, 0, 0}, {0, 0, 1}); }
    const WorldRenderer& Build() {
        scene_.Settle();
        world_.Build(scene_.engine);
        return world_;
    }

    SdlTestScene scene_;
    WorldRenderer world_;
};

TEST_F(WorldRendererTest, ABoxSeenHeadOnShowsOnlyItsNearFaceShadedBySide) {
    scene_.AddBox("crate", {0, 0, 10}, {2, 2, 2}, kRed);
    const auto& tris = Build().triangles();
    ASSERT_EQ(tris.size(), 2u);  // two triangles of the face towards the camera
    const glm::vec4 expected = WorldRenderer::Shade(kRed, {0, 0, -1});
    EXPECT_EQ(tris[0].color, expected);
    EXPECT_LT(expected.x, 1.f);  // the side is not lit full on
    EXPECT_NEAR(tris[0].depth, 9.f, 1e-4f);
}

TEST_F(WorldRendererTest, FromAboveTheTopIsBrighterThanTheSides) {
    scene_.engine.Find("Camera")->transform().SetPosition({0, 8, 2});
    scene_.engine.Find("Camera")->transform().SetRotation(LookRotation(glm::vec3(0, -8, 8)));
    scene_.AddBox("crate", {0, 0, 10}, {2, 2, 2}, kRed);
    const auto& tris = Build().triangles();
    ASSERT_EQ(tris.size(), 4u);  // top and near side
    std::set<float> reds;
    for (const WorldTriangle& t : tris) reds.insert(t.color.x);
    ASSERT_EQ(reds.size(), 2u);
    EXPECT_FLOAT_EQ(*reds.rbegin(), WorldRenderer::Shade(kRed, {0, 1, 0}).x);
}

TEST_F(WorldRendererTest, FarTrianglesComeFirst) {
    scene_.AddBox("near", {0, 0, 6}, {1, 1, 1}, kRed);
    scene_.AddBox("far", {0.5f, 0, 20}, {4, 4, 4}, kBlue);
    const auto& tris = Build().triangles();
    ASSERT_GE(tris.size(), 4u);
    for (size_t i = 1; i < tris.size(); ++i) EXPECT_GE(tris[i - 1].depth, tris[i].depth);
    EXPECT_EQ(tris.front().color.z, WorldRenderer::Shade(kBlue, {0, 0, -1}).z);
    EXPECT_EQ(tris.back().color.x, WorldRenderer::Shade(kRed, {0, 0, -1}).x);
}

TEST_F(WorldRendererTest, ACarIsDrawnOverTheRoadPiecesAroundItEvenNearerOnes) {
    Transform& cam = scene_.engine.Find("Camera")->transform();
    cam.SetPosition({0, 12, -6});
    cam.SetRotation(LookRotation(glm::vec3(0, -12, 16)));
    // Pieces of road along z, the one at 8.9 nearer than the car's middle.
    for (float z : {8.9f, 10.f, 11.1f}) {
        BoxRenderer& piece = scene_.AddBox("piece", {0, 0, z}, {5.6f, 0.12f, 1.1f}, kBlue);
        piece.center = {0, 0.06f, 0};
    }
    BoxRenderer& car = scene_.AddBox("car", {0, 0, 10}, {1.4f, 1.1f, 2.4f}, kRed);
    car.center = {0, 0.55f, 0};
    const auto& tris = Build().triangles();
    size_t lastRoad = 0, firstCar = tris.size();
    for (size_t i = 0; i < tris.size(); ++i) {
        if (tris[i].color.z > 0.f) lastRoad = i;
        if (tris[i].color.x > 0.f) firstCar = std::min(firstCar, i);
    }
    ASSERT_LT(firstCar, tris.size());
    EXPECT_LT(lastRoad, firstCar);
}

TEST_F(WorldRendererTest, WhatCannotBeSeenIsNotDrawn) {
    scene_.AddBox("behind", {0, 0, -10}, {2, 2, 2}, kRed);
    scene_.AddBox("off to the side", {500, 0, 10}, {2, 2, 2}, kRed);
    scene_.AddBox("inactive", {0, 0, 10}, {2, 2, 2}, kRed).gameObject().SetActive(false);
    scene_.AddBox("disabled", {0, 0, 12}, {2, 2, 2}, kRed).SetEnabled(false);
    scene_.AddBox("clear", {0, 0, 14}, {2, 2, 2}, {1, 0, 0, 0});
    EXPECT_TRUE(Build().triangles().empty());
}

TEST_F(WorldRendererTest, ARoadRunningUnderTheCameraIsCutAtTheNearPlane) {
    // A flat strip from behind the camera to far ahead, below eye level.
    scene_.AddBox("road", {0, -2, 10}, {4, 0.1f, 40}, kBlue);
    const auto& tris = Build().triangles();
    ASSERT_FALSE(tris.empty());
    for (const WorldTriangle& t : tris) {
        EXPECT_TRUE(Finite(t));
        EXPECT_GE(t.depth, ViewProjection::kNear);
        for (const glm::vec2& p : t.points) EXPECT_GT(p.y, 640.f);  // below the horizon
    }
}

TEST_F(WorldRendererTest, ABoxLabelSitsWhereATapOnTheTopFaceWouldLand) {
    Transform& cam = scene_.engine.Find("Camera")->transform();
    cam.SetPosition({3, 12, -4});
    cam.SetRotation(LookRotation(glm::vec3(-3, -12, 14)));
    BoxRenderer& pad = scene_.AddBox("pad", {0, 0, 10}, {6, 0.6f, 6}, kBlue);
    pad.center = {0, 0.3f, 0};
    pad.label = "B";
    const auto& texts = Build().texts();
    ASSERT_EQ(texts.size(), 1u);
    const glm::vec3 onScreen = scene_.engine.cameras().WorldToScreenPoint({0, 0.6f, 10});
    EXPECT_NEAR(texts[0].position.x, onScreen.x, 0.01f);
    EXPECT_NEAR(texts[0].position.y, onScreen.y, 0.01f);
    EXPECT_EQ(texts[0].text, "B");

    // Through a shifted lens the label moves with the picture, where a tap lands.
    scene_.engine.Find("Camera")->GetComponent<VirtualCamera>()->lensShift = {-0.07f, 0.02f};
    ASSERT_EQ(Build().texts().size(), 1u);
    const glm::vec3 shifted = scene_.engine.cameras().WorldToScreenPoint({0, 0.6f, 10});
    EXPECT_NEAR(world_.texts()[0].position.x, shifted.x, 0.01f);
    EXPECT_NEAR(world_.texts()[0].position.y, shifted.y, 0.01f);
    EXPECT_NEAR(shifted.x, onScreen.x - 0.07f * 720, 0.01f);
    scene_.engine.Find("Camera")->GetComponent<VirtualCamera>()->lensShift = {0, 0};

    // Further away the same label is drawn smaller.
    const float nearSize = texts[0].fontSize;
    pad.transform().SetPosition({0, 0, 30});
    ASSERT_EQ(Build().texts().size(), 1u);
    EXPECT_LT(world_.texts()[0].fontSize, nearSize);
}

// The painting order as a string: 't' for a triangle of the given colour
// channel, the text itself for a text.
std::string PaintOrder(const WorldRenderer& world) {
    std::string order;
    world.Paint(
        [&](const WorldTriangle& t) {
            const char c = t.color.x > 0.f ? 'r' : t.color.z > 0.f ? 'b' : 'o';
            if (order.empty() || order.back() != c) order += c;
        },
        [&](const WorldText& t) { order += "[" + t.text + "]"; });
    return order;
}

TEST_F(WorldRendererTest, LabelsArePaintedInDepthOrderAmongTheTriangles) {
    Transform& cam = scene_.engine.Find("Camera")->transform();
    cam.SetPosition({0, 14, -6});
    cam.SetRotation(LookRotation(glm::vec3(0, -14, 16)));
    BoxRenderer& car = scene_.AddBox("car", {0, 0, 10}, {1.4f, 1.1f, 2.4f}, kRed);
    car.label = "3";
    // A blue sign hanging nearer the camera than the car's roof.
    scene_.AddBox("sign", {0, 3, 8}, {3, 2, 0.2f}, kBlue);
    // The roof, its number on it, the car's nearer side, then the sign over all.
    EXPECT_EQ(PaintOrder(Build()), "r[3]rb");
}

TEST_F(WorldRendererTest, ALabelIsNotDrawnOnATopFaceSeenFromBelow) {
    scene_.AddBox("overhead", {0, 3, 10}, {2, 0.5f, 2}, kRed).label = "7";
    EXPECT_TRUE(Build().texts().empty());
}

TEST_F(WorldRendererTest, FloatingTextInTheWorldIsProjectedButHudTextIsLeftToTheHud) {
    GameObject& popup = scene_.engine.CreateObject("popup");
    popup.transform().SetPosition({0, 0, 10});
    auto& money = popup.AddComponent<Label>();
    money.text = "+$25";
    money.fontSize = 34;
    Transform& canvas = scene_.AddCanvas();
    scene_.AddGraphic<Label>("balance", canvas, Rect(0, 0, 100, 50)).text = "$100";

    const auto& texts = Build().texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "+$25");
    EXPECT_NEAR(texts[0].position.x, 360.f, 1e-3f);
    EXPECT_NEAR(texts[0].position.y, 640.f, 1e-3f);
    EXPECT_FLOAT_EQ(texts[0].fontSize, 34.f);
}

TEST_F(WorldRendererTest, TheLockSignIsAPadlockThatFadesWithItsSprite) {
    GameObject& lock = scene_.engine.CreateObject("Lock");
    lock.transform().SetPosition({0, 0, 10});
    auto& sprite = lock.AddComponent<SpriteRenderer>();
    sprite.sprite = "lock";
    const auto& tris = Build().triangles();
    ASSERT_GT(tris.size(), 10u);
    std::set<std::tuple<float, float, float>> colours;
    for (const WorldTriangle& t : tris) colours.insert({t.color.x, t.color.y, t.color.z});
    EXPECT_GE(colours.size(), 3u);  // shackle, body, keyhole
    // The keyhole is drawn over the body: its triangles come after the body's.
    EXPECT_LT(tris.back().color.x, 0.5f);

    sprite.color.w = 0.f;
    EXPECT_TRUE(Build().triangles().empty());
}

TEST_F(WorldRendererTest, ParticlesAreQuadsWithTheirOwnAlpha) {
    GameObject& fx = scene_.engine.CreateObject("burst");
    fx.transform().SetPosition({0, 0, 10});
    auto& particles = fx.AddComponent<ParticleSystem>();
    particles.burstCount = 5;
    particles.startColor = {1, 1, 0, 1};
    particles.Play();
    scene_.engine.Tick(0.5f);  // halfway through their lifetime
    world_.Build(scene_.engine);
    ASSERT_EQ(world_.triangles().size(), 10u);
    for (const WorldTriangle& t : world_.triangles()) {
        EXPECT_GT(t.color.w, 0.f);
        EXPECT_LT(t.color.w, 1.f);
    }
}

// ---------------------------------------------------------------- ribbons

// A stretch of a ribbon from `from` to `to` along x, with its points given in
// its own object's space.
RibbonRenderer& AddStretch(SdlTestScene& scene, float from, float to, int steps) {
    GameObject& o = scene.engine.CreateObject("stretch");
    const float middle = 0.5f * (from + to);
    o.transform().SetPosition({middle, 0, 10});
    auto& ribbon = o.AddComponent<RibbonRenderer>();
    for (int i = 0; i <= steps; ++i) {
        const float x = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        // A gentle bend, so neighbouring quads are not parallel.
        const float z = 0.02f * x * x;
        ribbon.points.push_back(glm::vec3(x, 0, z) - glm::vec3(middle, 0, 0));
        ribbon.sides.push_back(glm::normalize(glm::vec3(0.04f * x, 0, -1)));
    }
    ribbon.width = 4.f;
    ribbon.color = kBlue;
    ribbon.edgeWidth = 0.3f;
    ribbon.edgeColor = {1, 1, 1, 1};
    ribbon.dashWidth = 0.3f;
    ribbon.dashLength = 1.f;
    ribbon.dashGap = 1.f;
    ribbon.dashPhase = from;
    ribbon.dashColor = kRed;
    return ribbon;
}

class RibbonTest : public WorldRendererTest {
protected:
    void SetUp() override {
        WorldRendererTest::SetUp();
        Transform& cam = scene_.engine.Find("Camera")->transform();
        cam.SetPosition({0, 14, -2});
        cam.SetRotation(LookRotation(glm::vec3(0, -14, 12)));
    }
    static bool IsTarmac(const WorldTriangle& t) { return t.color.z > 0.f && t.color.x == 0.f; }
    static bool IsDash(const WorldTriangle& t) { return t.color.x > 0.f && t.color.y == 0.f; }
};

// Two stretches that share an end meet edge to edge: the last tarmac quad of
// one ends on the screen exactly where the first of the next begins.
TEST_F(RibbonTest, TwoStretchesThatShareAnEndMeetWithoutASeamOrTeeth) {
    AddStretch(scene_, -6, 0, 4);
    AddStretch(scene_, 0, 6, 4);
    const auto& tris = Build().triangles();
    std::vector<glm::vec2> corners;
    for (const WorldTriangle& t : tris)
        if (IsTarmac(t))
            for (const glm::vec2& p : t.points) corners.push_back(p);
    ASSERT_EQ(corners.size(), 2u * 8u * 3u);  // 8 quads of two triangles
    // Where the stretches meet (x = 0) both have a corner on each edge, at the same spot.
    const glm::vec3 view[2] = {scene_.engine.cameras().WorldToScreenPoint({0, 0, 12}),
                               scene_.engine.cameras().WorldToScreenPoint({0, 0, 8})};
    for (const glm::vec3& edge : view) {
        int meeting = 0;
        for (const glm::vec2& c : corners) meeting += glm::distance(c, glm::vec2(edge)) < 0.01f;
        EXPECT_GE(meeting, 2) << "the stretches do not share their edge point";
    }
}

TEST_F(RibbonTest, OnTheGroundItLiesUnderWhatStandsWithItsLinesOverTheTarmac) {
    AddStretch(scene_, -6, 6, 8);
    scene_.AddBox("car", {0, 0, 10}, {1.4f, 1.1f, 2.4f}, {0, 1, 0, 1}).center = {0, 0.55f, 0};
    const auto& tris = Build().triangles();
    int tarmacBand = -1, lastMark = -1, dashes = 0;
    size_t lastGround = 0, firstCar = tris.size();
    for (size_t i = 0; i < tris.size(); ++i) {
        const WorldTriangle& t = tris[i];
        if (t.color.y > 0.f && t.color.x == 0.f) {
            firstCar = std::min(firstCar, i);
            continue;
        }
        lastGround = i;
        EXPECT_LT(t.band, WorldRenderer::kStandingBand);
        if (IsTarmac(t)) {
            tarmacBand = t.band;
            EXPECT_EQ(lastMark, -1) << "a line was drawn before the tarmac under it";
        } else {
            lastMark = t.band;
            EXPECT_GT(t.band, tarmacBand);
            dashes += IsDash(t);
        }
    }
    EXPECT_LT(lastGround, firstCar) << "the car is drawn over the road";
    // 12 units long with dashes of 1 every 2, starting on a dash: six dashes,
    // each cut into pieces where it crosses from one quad to the next.
    EXPECT_GE(dashes, 2 * 6);
}

TEST_F(RibbonTest, WhileItFallsIntoPlaceItStandsAmongTheRest) {
    RibbonRenderer& ribbon = AddStretch(scene_, -3, 3, 2);
    ribbon.transform().SetPosition({0, 7, 10});  // the unlock effect drops it from above
    for (const WorldTriangle& t : Build().triangles())
        EXPECT_EQ(t.band, WorldRenderer::kStandingBand);
}

// ---------------------------------------------------------------- models

// The parts of a model are painted in list order whatever the depth of their
// faces, and the model sorts among other objects as one.
TEST_F(WorldRendererTest, AModelIsPaintedPartByPartInListOrderAndSortsAsOneObject) {
    Transform& cam = scene_.engine.Find("Camera")->transform();
    cam.SetPosition({0, 10, 0});
    cam.SetRotation(LookRotation(glm::vec3(0, -10, 10)));
    GameObject& car = scene_.engine.CreateObject("car");
    car.transform().SetPosition({0, 0, 10});
    auto& model = car.AddComponent<ModelRenderer>();
    // A wide low body, then a cabin on it: the cabin's back face is farther than
    // the body's front, and must still come after the body.
    model.parts = {{{0, 0.4f, 0}, {2, 0.8f, 4}, kRed}, {{0, 1.1f, -0.5f}, {1.6f, 0.6f, 2}, kBlue}};
    scene_.AddBox("behind", {0, 0, 30}, {3, 3, 3}, {0, 1, 0, 1});
    scene_.AddBox("before", {0, 0, 4}, {0.5f, 0.5f, 0.5f}, {0, 1, 0, 1});
    EXPECT_EQ(PaintOrder(Build()), "orbo");
}

// ---------------------------------------------------------------- badges

class BadgeTest : public WorldRendererTest {
protected:
    BadgeRenderer& AddBadge(glm::vec3 at) {
        GameObject& o = scene_.engine.CreateObject("car");
        o.transform().SetPosition(at);
        auto& badge = o.AddComponent<BadgeRenderer>();
        badge.offset = {0, 1, 0};
        badge.worldSize = 1.f;
        badge.minimumPixels = 40.f;
        badge.color = kRed;
        badge.outlineColor = kBlue;
        badge.text = "3";
        return badge;
    }
    // Width on the screen of what the badge drew.
    float Across() {
        float lo = 1e9f, hi = -1e9f;
        for (const WorldTriangle& t : Build().triangles())
            for (const glm::vec2& p : t.points) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
            }
        return hi - lo;
    }
};

TEST_F(BadgeTest, ABadgeStaysReadableFarAwayAndGrowsWithTheWorldNearBy) {
    BadgeRenderer& badge = AddBadge({0, 0, 200});
    EXPECT_NEAR(Across(), 40.f, 0.5f) << "far away it keeps its smallest size";
    badge.transform().SetPosition({0, 0, 5});
    const float near = Across();
    const float oneUnit = 640.f / (5.f * std::tan(glm::radians(30.f)));
    EXPECT_NEAR(near, oneUnit, 0.02f * oneUnit) << "near by it is its size in the world";
}

TEST_F(BadgeTest, ItsTextIsBoldOverTheBadgeAndItShrinksWithItsObject) {
    BadgeRenderer& badge = AddBadge({0, 0, 200});
    const auto& texts = Build().texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "3");
    EXPECT_TRUE(texts[0].bold);
    EXPECT_GT(texts[0].outlineWidth, 0.f);
    const glm::vec3 over = scene_.engine.cameras().WorldToScreenPoint({0, 1, 200});
    EXPECT_NEAR(texts[0].position.x, over.x, 0.01f);
    EXPECT_NEAR(texts[0].position.y, over.y, 0.01f);
    // The text is painted after the badge it is on.
    EXPECT_EQ(PaintOrder(world_).back(), ']');

    badge.transform().SetLocalScale(glm::vec3(0.5f));  // the car shrinks into a station
    EXPECT_NEAR(Across(), 20.f, 0.5f);
    badge.transform().SetLocalScale(glm::vec3(0.f));
    Build();
    EXPECT_TRUE(world_.triangles().empty());
    EXPECT_TRUE(world_.texts().empty());
}

TEST_F(BadgeTest, EveryShapeIsDrawnInItsOutlineAndFill) {
    BadgeRenderer& badge = AddBadge({0, 0, 20});
    std::set<size_t> counts;
    for (auto shape :
         {BadgeRenderer::Shape::Circle, BadgeRenderer::Shape::Square, BadgeRenderer::Shape::Diamond,
          BadgeRenderer::Shape::Hexagon, BadgeRenderer::Shape::Star}) {
        badge.shape = shape;
        const auto& tris = Build().triangles();
        size_t outline = 0, fill = 0;
        for (const WorldTriangle& t : tris) (t.color.z > 0.f ? outline : fill) += 1;
        EXPECT_EQ(outline, fill);
        EXPECT_GT(fill, 0u);
        EXPECT_TRUE(tris.front().color.z > 0.f) << "the outline goes under the fill";
        counts.insert(tris.size());
    }
    EXPECT_GE(counts.size(), 4u) << "the shapes are told apart";
}

}  // namespace
}  // namespace engine
