// How the game's world is laid out for the eye: the map framed between the
// HUD's bands, roads whose pieces meet edge to edge, a look of its own for
// every car level, money texts that keep off the station letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/GameScene.h"
#include "app/GameSession.h"
#include "game/boosts/DroneButton.h"
#include "game/presentation/CameraManager.h"
#include "game/progression/RoadsManager.h"
#include "game/state/UIManager.h"
#include "game/traffic/Configurations.h"
#include "game/traffic/PoolManager.h"
#include "game/traffic/PopUpText.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/Log.h"
#include "platform/render/BadgeRenderer.h"
#include "platform/render/ModelRenderer.h"
#include "platform/render/RibbonRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"

namespace {

struct Box {
    glm::vec2 min{1e9f}, max{-1e9f};
    void Add(glm::vec2 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

// The game scene of a fresh game, after its splash.
class WorldLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        GameOptions options;
        options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
        std::string error;
        session_ = GameSession::Start(options, &error);
        ASSERT_TRUE(session_) << error;
        Frames(100);
        ASSERT_NE(UIManager::Instance, nullptr) << "the game scene did not open";
    }
    void Frames(int n) { engine::RunFrames(session_->engine(), backend_, n); }
    engine::Engine& e() { return session_->engine(); }
    glm::vec2 OnScreen(glm::vec3 world) {
        return glm::vec2(e().cameras().WorldToScreenPoint(world));
    }

    // Where a HUD element is on the screen at its full size (the advert
    // buttons start at scale 0 before they fly in).
    static engine::Rect FullSizeRect(engine::GameObject& o) {
        const glm::vec3 scale = o.transform().localScale();
        o.transform().SetLocalScale(glm::vec3(1.f));
        const engine::Rect r = engine::ScreenRectOf(o);
        o.transform().SetLocalScale(scale);
        return r;
    }

    // On screen: an open station's kerb and canopy, or the lock sign over the next one.
    Box StationBox(glm::vec3 at, bool open) {
        Box box;
        if (open) {
            for (float x : {-3.7f, 3.7f})
                for (float z : {-3.7f, 3.7f}) {
                    box.Add(OnScreen(at + glm::vec3(x, 0.f, z)));
                    box.Add(OnScreen(at + glm::vec3(0.8f * x, 2.6f, 0.8f * z)));
                }
        } else {
            for (float x : {-2.f, 2.f})
                for (float y : {2.f, 6.f}) box.Add(OnScreen(at + glm::vec3(x, y, 0.f)));
        }
        return box;
    }

    // Every stage of the map, from the first two stations to all of them with
    // the camera risen for each: each open station and the lock of the next one,
    // as on the screen.
    template <class F>
    void ForEachStageStation(F&& check) {
        auto* cameras = e().FindObjectOfType<CameraManager>();
        ASSERT_NE(cameras, nullptr);
        const auto& stations = session_->level().stations;
        for (size_t open = 2; open <= stations.size(); ++open) {
            const float height = CameraManager::kDefaultRigHeight +
                                 CameraManager::kRigRisePerStation * static_cast<float>(open - 2);
            glm::vec3 rig = cameras->transform().position();
            cameras->transform().SetPosition({rig.x, height, rig.z});
            Frames(1);
            for (size_t i = 0; i < std::min(open + 1, stations.size()); ++i) {
                SCOPED_TRACE(::testing::Message()
                             << IDName(stations[i].id) << " with " << open << " stations open");
                check(StationBox(stations[i].position, i < open));
            }
        }
    }

    std::unique_ptr<GameSession> session_;
    engine::HeadlessBackend backend_;
};

// At every stage of the map, from the first two stations to all eight with
// the camera risen for each, every open station and the lock of the next one
// lie between the balance band and the purchase buttons, and none is under
// the advert buttons down the right edge.
TEST_F(WorldLookTest, TheMapSitsBetweenTheHudBandsAndClearOfTheSideButtonsAsItGrows) {
    UIManager& ui = *UIManager::Instance;
    ASSERT_TRUE(ui.point && ui.TapTapProgressBar && ui.cashRewardButton &&
                ui.cashMultiplierButton && Configurations::Instance);
    const float top = ui.point->position().y + 0.5f * ui.TapTapProgressBar->sizeDelta.y;
    const float bottom = engine::ScreenRectOf(*e().Find("AddRoad")).y;
    std::vector<engine::Rect> side;
    for (engine::Button* b :
         {Configurations::Instance->feverModeButton, ui.cashMultiplierButton, ui.cashRewardButton})
        side.push_back(FullSizeRect(b->gameObject()));

    ForEachStageStation([&](const Box& box) {
        EXPECT_GE(box.min.y, top);
        EXPECT_LE(box.max.y, bottom);
        EXPECT_GE(box.min.x, 0.f);
        for (const engine::Rect& r : side) {
            if (box.max.y > r.y && box.min.y < r.y + r.height) {
                EXPECT_LT(box.max.x, r.x) << "under an advert button";
            }
        }
    });
}

// The drone wanders a band of its own: wherever it goes in it, it covers no
// open station and no lock of the next one at any stage of the map, nor the
// tap bar, the x3 clock or the advert buttons.
TEST_F(WorldLookTest, TheDroneWandersOffTheStationsAndTheHudAsTheMapGrows) {
    UIManager& ui = *UIManager::Instance;
    auto* drone = e().FindObjectOfType<DroneButton>(true);
    ASSERT_TRUE(drone && ui.point && ui.TapTapProgressBar && ui.cashMultiplierClockObject &&
                Configurations::Instance);
    // Every place the drone (with its rotors) can cover.
    Box reach;
    for (engine::Transform* part : drone->transform().children())
        if (part->gameObject().name.rfind("Rotor", 0) == 0) {
            const engine::Rect r = engine::ScreenRectOf(part->gameObject());
            reach.Add(r.position());
            reach.Add(r.position() + r.size());
        }
    const engine::Rect body = engine::ScreenRectOf(drone->gameObject());
    reach.Add(body.position());
    reach.Add(body.position() + body.size());
    const glm::vec2 centre = body.center();
    const glm::vec2 low = reach.min - centre, high = reach.max - centre;
    reach = {};
    const glm::vec2 corner(static_cast<float>(drone->widthtInPanel),
                           static_cast<float>(drone->heightInPanel));
    reach.Add(corner + low);
    reach.Add(corner + glm::vec2(drone->panelWidth, static_cast<float>(drone->panelHeight)) + high);
    auto overlaps = [&](glm::vec2 min, glm::vec2 max) {
        return min.x < reach.max.x && reach.min.x < max.x && min.y < reach.max.y &&
               reach.min.y < max.y;
    };
    const float barBottom = ui.point->position().y + 0.5f * ui.TapTapProgressBar->sizeDelta.y;
    EXPECT_GE(reach.min.y, barBottom) << "under the tap bar";
    for (engine::GameObject* hud :
         {ui.cashMultiplierClockObject, &Configurations::Instance->feverModeButton->gameObject(),
          &ui.cashMultiplierButton->gameObject(), &ui.cashRewardButton->gameObject()}) {
        const engine::Rect r = FullSizeRect(*hud);
        EXPECT_FALSE(overlaps(r.position(), r.position() + r.size())) << hud->name;
    }

    ForEachStageStation([&](const Box& box) {
        EXPECT_FALSE(overlaps(box.min, box.max)) << "the drone's band reaches " << reach.max.y
                                                 << ", the station's top is at " << box.min.y;
    });
}

// Each piece of a road ends where the next begins, on the same line and
// facing the same way: the road's edge is one smooth curve, without teeth.
TEST_F(WorldLookTest, ThePiecesOfEveryRoadMeetEdgeToEdge) {
    ASSERT_NE(RoadsManager::Instance, nullptr);
    int joints = 0;
    for (const RoadsData& road : RoadsManager::Instance->roads) {
        std::vector<const engine::RibbonRenderer*> pieces;
        for (engine::Transform* group : road.Road->transform().children())
            for (engine::Transform* piece : group->children())
                pieces.push_back(piece->gameObject().GetComponent<engine::RibbonRenderer>());
        ASSERT_GE(pieces.size(), 2u);
        for (size_t k = 0; k + 1 < pieces.size(); ++k) {
            ASSERT_TRUE(pieces[k] && pieces[k + 1]);
            const engine::Transform& a = pieces[k]->transform();
            const engine::Transform& b = pieces[k + 1]->transform();
            const glm::vec3 end = a.TransformPoint(pieces[k]->points.back());
            const glm::vec3 start = b.TransformPoint(pieces[k + 1]->points.front());
            EXPECT_LT(glm::distance(end, start), 1e-3f) << road.Road->name << " piece " << k;
            EXPECT_GT(glm::dot(pieces[k]->sides.back(), pieces[k + 1]->sides.front()), 0.9999f);
            EXPECT_FLOAT_EQ(pieces[k]->width, pieces[k + 1]->width);
            ++joints;
        }
    }
    EXPECT_GT(joints, 0);
}

// A level is told by the car's shape and its badge's shape, not by colour alone.
TEST(CarLook, EveryLevelIsItsOwnVehicleWithItsNumberOnABadgeOfItsOwnShape) {
    engine::Engine e;
    std::string error;
    engine::Resources resources(std::string(LOOPWAY_SOURCE_DIR) + "/assets");
    auto level = LoadLevel(resources, "levels/level1", &error);
    ASSERT_TRUE(level) << error;
    std::set<int> shapes;
    std::set<std::vector<float>> silhouettes;
    for (const CarLevelDef& def : level->carLevels) {
        engine::GameObject& car = e.Instantiate(MakeCarPrefab(def));
        const auto* model = car.GetComponent<engine::ModelRenderer>();
        const auto* badge = car.GetComponent<engine::BadgeRenderer>();
        ASSERT_TRUE(model && badge) << "level " << def.level;
        EXPECT_EQ(badge->text, std::to_string(def.level));
        EXPECT_GT(badge->minimumPixels, 0.f) << "the badge must stay readable when the view is far";
        shapes.insert(static_cast<int>(badge->shape));
        std::vector<float> outline;
        for (const auto& part : model->parts)
            for (int i = 0; i < 3; ++i) outline.push_back(part.size[i]);
        silhouettes.insert(outline);
    }
    EXPECT_EQ(shapes.size(), level->carLevels.size());
    EXPECT_EQ(silhouettes.size(), level->carLevels.size());
}

// The money texts of one station start above its letter, not over it, and two
// that come together do not start in one place.
TEST_F(WorldLookTest, MoneyTextsRiseAboveTheStationLetterAndDoNotStartInOnePlace) {
    ASSERT_NE(PoolManager::Instance, nullptr);
    const glm::vec3 station = session_->level().stations[0].position;
    PoolManager::Instance->PlayPopUpScore("popupscore", station, 5);
    PoolManager::Instance->PlayPopUpScore("popupscore", station, 5);
    std::vector<glm::vec2> starts;
    float fontSize = 0;
    for (PopUpText* popup : e().FindObjectsOfType<PopUpText>()) {
        starts.push_back(OnScreen(popup->text->transform().position()));
        fontSize = popup->text->fontSize;
        EXPECT_TRUE(popup->text->bold);
        EXPECT_GT(popup->text->outlineWidth, 0.f);
    }
    ASSERT_EQ(starts.size(), 2u);
    // The letter is about half as tall as the canopy roof it is on.
    const float letterTop = OnScreen(station + glm::vec3(0.f, 2.68f, 0.55f * 5.4f * 0.5f)).y;
    for (const glm::vec2& p : starts) EXPECT_LT(p.y + 0.4f * fontSize, letterTop);
    EXPECT_GT(std::abs(starts[0].x - starts[1].x), fontSize);
}

}  // namespace
