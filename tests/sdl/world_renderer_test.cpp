#include "platform/sdl/WorldRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "SdlTestScene.h"
#include "platform/camera/CameraBrain.h"
#include "platform/particles/ParticleSystem.h"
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

}  // namespace
}  // namespace engine
