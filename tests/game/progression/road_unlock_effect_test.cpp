/*
 * Follows a road's build-up after it is shown: pieces appear one by one, fall, swell and settle,
 * and the camera then returns. The timing test samples every frame and compares the moments with
 * the 0.2 s rhythm for several layouts. The others follow a single piece through its stages and
 * check that roads restored from the store replay without sound. All times are simulated and
 * counted from the frame in which the road or piece becomes active.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/progression/UnlockFixture.h"

namespace {

using loopway::testing::UnlockFixture;
using BuyingMethod = Enums::BuyingMethod;

// Half a frame at 60 frames a second, about 0.008 s, so an event that comes one whole frame early
// or late fails.
constexpr float kHalfFrame = 0.5f / 60.f;
// The longer z keeps a piece left at a uniform scale from passing as settled.
const glm::vec3 kPieceScale{1, 1, 2};  // as the fixture authors every piece

struct Layout {
    const char* name;
    std::vector<int> groups;
    // Equals 0.2 s times the number of pieces: 12 give 2.4, 3 give 0.6 and none give 0.
    float cameraReturn;  // seconds after the road is shown
};

class RoadUnlockEffectTest : public UnlockFixture {
protected:
    // Flattens the groups in order, so an index here is also the piece's place in the dropping
    // order; an empty group takes up no index.
    std::vector<engine::Transform*> Pieces(int road) const {
        std::vector<engine::Transform*> out;
        for (engine::Transform* group : roads->roads[static_cast<size_t>(road)]
                                            .Road->GetComponent<RoadUnlockEffect>()
                                            ->parentRoad)
            for (engine::Transform* child : group->children()) out.push_back(child);
        return out;
    }
    void ExpectSettled(int road) const {
        for (engine::Transform* p : Pieces(road)) {
            EXPECT_TRUE(p->gameObject().activeSelf());
            EXPECT_FLOAT_EQ(p->localPosition().y, 0.f);
            EXPECT_EQ(p->localScale(), kPieceScale);
        }
    }
};

class RoadBuildUpTimingTest : public RoadUnlockEffectTest,
                              public ::testing::WithParamInterface<Layout> {};

// Piece k starts falling 0.2 k s after the road is shown; the camera goes
// back once the wait after the last piece is over.
TEST_P(RoadBuildUpTimingTest, PiecesDropApartAndTheCameraReturnsAfterTheLast) {
    Build(1000.f, GetParam().groups);
    const std::vector<engine::Transform*> pieces = Pieces(0);
    roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);
    // Stops at the frame that shows the road, which becomes time zero for every measurement below.
    RunUntil([&] { return roads->roads[0].Road->activeSelf(); });
    const double shown = Now();

    // Minus one marks a piece not yet seen, so one that never appears fails the timing check.
    std::vector<double> started(pieces.size(), -1);
    // With no pieces the camera returns in the same frame as the road appears, so this is read
    // before any further frame runs.
    double cameraBack = roadCamera->Priority() == 0 ? shown : -1;
    // The limit of 360 frames, or 6 s, turns a camera that never returns into a failed check
    // instead of an endless loop.
    for (int frame = 0; frame < 6 * 60 && cameraBack < 0; ++frame) {
        for (size_t k = 0; k < pieces.size(); ++k) {
            // Catches only the first active frame, when the piece must still be at full height and
            // shrunk.
            if (started[k] < 0 && pieces[k]->gameObject().activeSelf()) {
                started[k] = Now();
                // Each piece starts above its place, shrunk.
                EXPECT_FLOAT_EQ(pieces[k]->localPosition().y, RoadUnlockEffect::kDropHeight) << k;
                EXPECT_EQ(pieces[k]->localScale(), glm::vec3(0.75f)) << k;
            }
        }
        if (cameraBack < 0 && roadCamera->Priority() == 0) cameraBack = Now();
        // The frame advances only after everything in the current one has been read.
        if (cameraBack < 0) Frames(1);
    }

    for (size_t k = 0; k < pieces.size(); ++k)
        EXPECT_NEAR(started[k] - shown, 0.2 * static_cast<double>(k), kHalfFrame) << "piece " << k;
    // With 12 pieces the last starts at 2.2 s and one more wait of 0.2 s gives 2.4 s.
    EXPECT_NEAR(cameraBack - shown, GetParam().cameraReturn, kHalfFrame);
    EXPECT_EQ(movementCamera->Priority(), 1);

    // The camera returns only 0.2 s after the last piece starts, so that piece needs more time to
    // settle.
    Run(1.f);
    ExpectSettled(0);
    EXPECT_EQ(Sounds("RoadUnlock"), static_cast<int>(pieces.size()));
    EXPECT_EQ(Bursts("roadunlock"), static_cast<int>(pieces.size()));
}

INSTANTIATE_TEST_SUITE_P(Layouts, RoadBuildUpTimingTest,
                         ::testing::Values(Layout{"ThreeGroupsOfFour", {4, 4, 4}, 2.4f},
                                           Layout{"NoGroups", {}, 0.f},
                                           Layout{"AnEmptyGroupAddsNoTime", {0, 3}, 0.6f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoadUnlockEffectTest, APieceLandsSwellsAndSettlesAtItsOwnScale) {
    Build(1000.f, {1});
    engine::Transform& p = piece(0, 0, 0);
    roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);
    RunUntil([&] { return p.gameObject().activeSelf(); });

    Run(0.07f);  // falling
    EXPECT_GT(p.localPosition().y, 0.f);
    EXPECT_LT(p.localPosition().y, RoadUnlockEffect::kDropHeight);
    EXPECT_EQ(Sounds("RoadUnlock"), 0);

    // 0.2 s after the start in total; the sound and burst belong to the landing, not to the start
    // of the fall.
    Run(0.13f);  // landed, swelling from its falling size
    EXPECT_FLOAT_EQ(p.localPosition().y, 0.f);
    EXPECT_EQ(Sounds("RoadUnlock"), 1);
    EXPECT_EQ(Bursts("roadunlock"), 1);
    EXPECT_GT(p.localScale().x, 0.75f);
    Run(0.07f);  // near the top of the swell, above its own size
    EXPECT_GT(p.localScale().x, 1.05f);

    Run(0.25f);
    EXPECT_EQ(p.localScale(), kPieceScale);
    // A tween still running could move the scale away again after the check above.
    EXPECT_FALSE(engine_.tweens().IsTweening(p));
}

TEST_F(RoadUnlockEffectTest, RestoredRoadsReplaySilentlyAndABoughtOneIsHeard) {
    store().SetInt("NumOfStatesUnlocked", 3);
    store().SetInt("NumOfRoadsUnlocked", 2);
    Build(1000.f, {2, 2});
    // Enough time for both roads, with four pieces each, to play to their end.
    Run(2.f);

    for (int r = 0; r < 2; ++r) {
        EXPECT_TRUE(roads->roads[static_cast<size_t>(r)]
                        .Road->GetComponent<RoadUnlockEffect>()
                        ->isAlreadyUnlocked);
        ExpectSettled(r);
    }
    EXPECT_EQ(Sounds("RoadUnlock"), 0);
    // Two roads of four pieces: the replay drops the sound but keeps the bursts.
    EXPECT_EQ(Bursts("roadunlock"), 8);
    // Their camera returns only re-park the road camera at the next road and bring the HUD back.
    EXPECT_TRUE(canvas->enabled());
    EXPECT_EQ(movementCamera->Priority(), 1);

    roads->OnClickAddNewRoad(BuyingMethod::BoughtByCurrency);  // A-C
    Run(5.f);
    ExpectSettled(2);
    // All four come from the road just bought, as the restored ones added none.
    EXPECT_EQ(Sounds("RoadUnlock"), 4);
}

}  // namespace
