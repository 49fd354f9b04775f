/*
 * Checks how CameraManager hands the view from the player's camera to an unlock camera and back.
 * Camera priorities decide which view is live, a coroutine times the way back, and the rig's
 * height is kept in the store under "camerapos". The fixture owns the store and builds a new
 * engine around it for each scene, so a saved height carries over as it would between runs. Most
 * tests call GotoNewCamera, start the return on another object and then step frame by frame to
 * just before and just after each expected change.
 */
#include "game/presentation/CameraManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/presentation/AudioManager.h"
#include "game/state/SaveSystem.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/Canvas.h"

namespace {

using Type = Enums::CameraType;
constexpr float kFrame = 1.f / 60.f;
constexpr float kSwitch = 1.f;                // timeForCameraSwitching
constexpr glm::vec3 kStart{12.f, 0.f, -7.f};  // the starting point
// Differs from the road camera's height, so a parked camera shows whose height it was given.
constexpr float kStationCameraHeight = 40.f;
constexpr float kRoadCameraHeight = 15.f;

// Hands one store to several engines in turn, as the disk does across runs.
class SharedStore : public engine::KeyValueStore {
public:
    // An engine takes sole ownership of its store, so each one gets its own wrapper. The shared
    // pointer keeps the data alive when an engine and its wrapper are destroyed.
    explicit SharedStore(std::shared_ptr<engine::MemoryStore> s) : s_(std::move(s)) {}
    int GetInt(const std::string& k, int d) override { return s_->GetInt(k, d); }
    double GetFloat(const std::string& k, double d) override { return s_->GetFloat(k, d); }
    std::string GetString(const std::string& k, const std::string& d) override {
        return s_->GetString(k, d);
    }
    void SetInt(const std::string& k, int v) override { s_->SetInt(k, v); }
    void SetFloat(const std::string& k, double v) override { s_->SetFloat(k, v); }
    void SetString(const std::string& k, const std::string& v) override { s_->SetString(k, v); }
    bool HasKey(const std::string& k) override { return s_->HasKey(k); }
    std::vector<Entry> AllEntries() override { return s_->AllEntries(); }

private:
    std::shared_ptr<engine::MemoryStore> s_;
};

// Places the camera in world space, looking straight down. The caller's priority decides whether
// it starts as the live one.
engine::VirtualCamera& AddCamera(engine::Engine& e, const std::string& name, glm::vec3 at,
                                 int priority, engine::Transform* parent = nullptr) {
    engine::GameObject& object = e.CreateObject(name, parent);
    object.transform().SetPosition(at);
    object.transform().SetEulerAngles({90.f, 0.f, 0.f});
    auto& camera = object.AddComponent<engine::VirtualCamera>();
    camera.SetPriority(priority);
    return camera;
}

// The director's part of the game scene: the rig with the player's camera as
// its child, the two unlock cameras at different heights, the HUD canvas and
// the effects source.
struct CameraScene {
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
    // These raw pointers refer to objects owned by the engine, so they are good only until the
    // engine or the object is destroyed.
    CameraManager* manager = nullptr;
    engine::Canvas* hud = nullptr;
    engine::Component* caller = nullptr;  // stands in for the station manager

    explicit CameraScene(const std::shared_ptr<engine::MemoryStore>& store, glm::vec3 offset) {
        engine::Engine& e = *engine;
        // Comes before any object is created, so the save system and the manager find the shared
        // data from their first read.
        e.SetStore(std::make_unique<SharedStore>(store));
        engine::Engine::BuildScope scope(e);
        AddAudio(e);
        engine::GameObject& start = e.CreateObject("StartingPoint");
        start.transform().SetPosition(kStart);
        hud = &e.CreateObject("HUD").AddComponent<engine::Canvas>();
        hud->SetEnabled(false);  // the director shows it at scene start

        engine::GameObject& rig = e.CreateObject("CameraRig");
        manager = &rig.AddComponent<CameraManager>();
        // Priority 1 against 0 makes this the live camera at first. As a child of the rig it rises
        // whenever the rig does.
        manager->movementCamera = &AddCamera(e, "MovementCamera", {}, 1, &rig.transform());
        manager->stateUnlockCamera =
            &AddCamera(e, "StateUnlockCamera", {0.f, kStationCameraHeight, 0.f}, 0);
        manager->roadUnlockCamera =
            &AddCamera(e, "RoadUnlockCamera", {0.f, kRoadCameraHeight, 0.f}, 0);
        manager->timeForCameraSwitching = kSwitch;
        manager->offset = offset;
        manager->startingPoint = &start.transform();
        manager->UICanvas = hud;
        manager->delayForUnlock = 1.5f;
        caller = &e.CreateObject("StationManager").AddComponent<engine::Component>();
    }

    // Supplies just enough sound for the camera switch: a save system, an effects source and one
    // clip of 0.2 seconds.
    static void AddAudio(engine::Engine& e) {
        e.CreateObject("SaveSystem").AddComponent<SaveSystem>();
        engine::GameObject& object = e.CreateObject("AudioManager");
        auto& audio = object.AddComponent<AudioManager>();
        audio.SFXSource =
            &e.CreateObject("SFXSource", &object.transform()).AddComponent<engine::AudioSource>();
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = "CameraShift";
        clip->sampleRate = 100;
        clip->samples.assign(20, 0.1f);
        audio.CameraShift = clip;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Tick(kFrame);
    }
    // Rounds to the nearest whole frame. Without the added half, a quotient such as 59.99 would be
    // cut to 59 frames when one second means 60.
    void RunFor(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }

    engine::VirtualCamera* Live() const { return engine->cameras().ActiveCamera(); }
    float RigHeight() const { return manager->transform().position().y; }
    // Counts from the history of the whole engine's life, so sounds that have already ended are
    // included.
    int Shifts() const {
        int n = 0;
        for (const auto& r : engine->audio().history()) n += r.clip == "CameraShift" ? 1 : 0;
        return n;
    }
};

class CameraManagerTest : public ::testing::Test {
protected:
    // The zero in y keeps parking from lowering the camera here; the parking test uses another
    // offset to show that.
    void SetUp() override { NewScene(glm::vec3(2.f, 0.f, 5.f)); }
    // One engine at a time: the old scene goes before the new one is built.
    void NewScene(glm::vec3 offset) {
        // Assigning directly would build the new scene while the old one still existed, and two
        // sets of managers would meet.
        scene_.reset();
        scene_ = std::make_unique<CameraScene>(store_, offset);
        // The first frame runs the manager's start, which reads the height and places the rig.
        scene_->Frames(1);
    }
    CameraManager& manager() { return *scene_->manager; }
    // Runs on the caller and not on the manager, so the coroutine goes on even if the manager is
    // destroyed meanwhile.
    void StartReturn(Type type, glm::vec3 target) {
        scene_->caller->StartCoroutine(manager().ReturnToMainCamera(type, target));
    }

    // Declared before the scene and held outside it, so the saved values outlive each engine.
    std::shared_ptr<engine::MemoryStore> store_ = std::make_shared<engine::MemoryStore>();
    std::unique_ptr<CameraScene> scene_;
};

TEST_F(CameraManagerTest, FirstStartPutsTheRigAt63OverTheStartingPointWithTheHudShown) {
    const glm::vec3 rig = manager().transform().position();
    EXPECT_FLOAT_EQ(rig.x, kStart.x);
    EXPECT_FLOAT_EQ(rig.y, 63.f);
    EXPECT_FLOAT_EQ(rig.z, kStart.z);
    EXPECT_TRUE(scene_->hud->enabled());
    EXPECT_EQ(scene_->Live(), manager().movementCamera);
    EXPECT_FALSE(store_->HasKey("camerapos"));  // only a station unlock writes it
}

TEST_F(CameraManagerTest, GotoNewCameraHidesTheHudAndMakesTheChosenUnlockCameraLive) {
    for (Type type : {Type::StateCamera, Type::RoadCamera}) {
        SCOPED_TRACE(static_cast<int>(type));
        // The second type needs untouched priorities and an empty sound history, which only a new
        // scene gives.
        NewScene(glm::vec3(2.f, 0.f, 5.f));
        const bool road = type == Type::RoadCamera;
        engine::VirtualCamera* chosen =
            road ? manager().roadUnlockCamera : manager().stateUnlockCamera;
        engine::VirtualCamera* other =
            road ? manager().stateUnlockCamera : manager().roadUnlockCamera;

        manager().GotoNewCamera(type);
        // The live camera is read after a frame has run with the new priorities.
        scene_->Frames(1);

        EXPECT_EQ(chosen->Priority(), 1);
        EXPECT_EQ(other->Priority(), 0);
        EXPECT_EQ(manager().movementCamera->Priority(), 0);
        EXPECT_EQ(scene_->Live(), chosen);
        EXPECT_FALSE(scene_->hud->enabled());
        EXPECT_EQ(scene_->Shifts(), 1);
        const auto history = scene_->engine->audio().history();
        // Guards the calls to back(), which need at least one record.
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history.back().source, "SFXSource");
        EXPECT_FLOAT_EQ(history.back().volume, 1.f);
    }
}

// The timeline with a switching time of 1: at 0 s the rig rises and is saved, at 1 s the player's
// camera goes live, and at 2.5 s the HUD returns and the unlock camera is parked.
TEST_F(CameraManagerTest, AStationReturnRaisesTheRigThenHandsBackTheViewThenTheHud) {
    const glm::vec3 next{30.f, -4.f, 20.f};  // the next station; its height is ignored
    manager().GotoNewCamera(Type::StateCamera);
    scene_->Frames(1);
    const int shifts = scene_->Shifts();

    StartReturn(Type::StateCamera, next);
    // Read before any frame, so the coroutine's first part must run as it is started: 63 + 3 = 66.
    EXPECT_FLOAT_EQ(scene_->RigHeight(), 66.f);
    EXPECT_FLOAT_EQ(store_->GetFloat("camerapos", 0.f), 66.f);
    EXPECT_FLOAT_EQ(manager().movementCamera->transform().position().y, 66.f);  // rides the rig

    // Stops at frame 58, two short of the switch at frame 60. The next run ends at frame 62, so
    // the change is caught between the two.
    scene_->RunFor(kSwitch - 2 * kFrame);
    EXPECT_EQ(scene_->Live(), manager().stateUnlockCamera);
    scene_->RunFor(4 * kFrame);
    EXPECT_EQ(scene_->Live(), manager().movementCamera);
    EXPECT_EQ(manager().stateUnlockCamera->Priority(), 0);
    EXPECT_FALSE(scene_->hud->enabled());

    // The HUD returns at 2 x switching + 0.5 s, the camera parked just then.
    scene_->RunFor(kSwitch + 0.5f - 4 * kFrame);
    // Frame 148 of the 150 that make 2.5 seconds, so the HUD must still be hidden.
    EXPECT_FALSE(scene_->hud->enabled());
    EXPECT_FLOAT_EQ(manager().stateUnlockCamera->transform().position().x, 0.f);
    scene_->RunFor(4 * kFrame);
    EXPECT_TRUE(scene_->hud->enabled());
    const glm::vec3 parked = manager().stateUnlockCamera->transform().position();
    // The offset is taken off the target: 30 - 2 = 28 here and 20 - 5 = 15 in z.
    EXPECT_FLOAT_EQ(parked.x, next.x - 2.f);
    EXPECT_FLOAT_EQ(parked.y, kStationCameraHeight);
    EXPECT_FLOAT_EQ(parked.z, next.z - 5.f);
    EXPECT_EQ(scene_->Shifts(), shifts);  // silent on the way back
}

// Unlike a station, a road neither waits before giving the view back nor raises the rig, so the
// HUD is due after 1.5 seconds.
TEST_F(CameraManagerTest, ARoadReturnHandsBackTheViewAtOnceAndTheHudAfterTheBlend) {
    const glm::vec3 next{-8.f, 3.f, 44.f};
    manager().GotoNewCamera(Type::RoadCamera);
    scene_->Frames(1);

    StartReturn(Type::RoadCamera, next);
    scene_->Frames(1);
    EXPECT_EQ(scene_->Live(), manager().movementCamera);
    EXPECT_EQ(manager().roadUnlockCamera->Priority(), 0);
    EXPECT_FLOAT_EQ(scene_->RigHeight(), 63.f);
    EXPECT_FALSE(store_->HasKey("camerapos"));

    scene_->RunFor(kSwitch + 0.5f - 3 * kFrame);
    // One frame plus 87 gives frame 88, two short of the 90 at which the HUD is due.
    EXPECT_FALSE(scene_->hud->enabled());
    scene_->RunFor(4 * kFrame);
    EXPECT_TRUE(scene_->hud->enabled());
    const glm::vec3 parked = manager().roadUnlockCamera->transform().position();
    // Again target minus offset: -8 - 2 = -10, and 44 - 5 = 39 in z.
    EXPECT_FLOAT_EQ(parked.x, next.x - 2.f);
    EXPECT_FLOAT_EQ(parked.y, kStationCameraHeight);  // the station camera's, not its own
    EXPECT_FLOAT_EQ(parked.z, next.z - 5.f);
}

TEST_F(CameraManagerTest, ParkingTakesTheStationCameraHeightAndLowersItByTheOffset) {
    NewScene({1.f, 4.f, -2.f});

    // The height becomes 40 - 4 = 36. The target's 99 plays no part.
    manager().SetNewPosition(Type::RoadCamera, {10.f, 99.f, 10.f});
    EXPECT_FLOAT_EQ(manager().roadUnlockCamera->transform().position().y,
                    kStationCameraHeight - 4.f);
    // Every park of the station camera lowers it again by offset.y.
    manager().SetNewPosition(Type::StateCamera, {10.f, 99.f, 10.f});
    // The same target twice: the height goes 40, 36, 32, because each park starts from the
    // camera's current height, while x and z are worked out afresh from the target.
    manager().SetNewPosition(Type::StateCamera, {10.f, 99.f, 10.f});
    const glm::vec3 station = manager().stateUnlockCamera->transform().position();
    EXPECT_FLOAT_EQ(station.y, kStationCameraHeight - 8.f);
    EXPECT_FLOAT_EQ(station.x, 9.f);
    // The offset's z is negative, so subtracting it moves the camera forward: 10 + 2 = 12.
    EXPECT_FLOAT_EQ(station.z, 12.f);
}

TEST_F(CameraManagerTest, TheRigHeightSurvivesRestarts) {
    // Each pass starts a new engine on the same store. The first finds nothing saved and uses 63,
    // its unlock saves 66, the second starts there and saves 69, and the third reads that.
    for (float expected : {63.f, 66.f, 69.f}) {
        SCOPED_TRACE(expected);
        NewScene(glm::vec3(0.f));
        EXPECT_FLOAT_EQ(scene_->RigHeight(), expected);
        EXPECT_FLOAT_EQ(manager().transform().position().x, kStart.x);

        manager().GotoNewCamera(Type::StateCamera);
        StartReturn(Type::StateCamera, {});
        // Runs just past the 2.5 seconds a station return takes, so it has finished before the
        // engine is replaced.
        scene_->RunFor(2 * kSwitch + 0.6f);
    }
}

TEST_F(CameraManagerTest, ADamagedRigHeightIsReadClampedToTheLevelWithOneLine) {
    struct Case {
        double stored;
        float height;
    };
    // Values below 63 and NaN end at 63, and values above the limit end at 81, which is 63 plus
    // six steps of 3. The 72 lies inside the range and passes through unchanged.
    const Case cases[] = {{-1000, 63.f},
                          {1e30, 81.f},
                          {std::numeric_limits<double>::quiet_NaN(), 63.f},
                          {-std::numeric_limits<double>::infinity(), 63.f},
                          {72, 72.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store_->SetFloat("camerapos", c.stored);
        scene_.reset();
        // Opened after the old scene is gone and before the new one is built, so it catches only
        // this start's lines.
        engine::LogCapture log;
        // Built here and not through NewScene, because the upper limit has to be set before the
        // first frame runs the manager's start.
        scene_ = std::make_unique<CameraScene>(store_, glm::vec3(0.f));
        manager().highestRigHeight = 81.f;  // six stations to buy
        scene_->Frames(1);
        EXPECT_FLOAT_EQ(scene_->RigHeight(), c.height);
        int lines = 0;
        // Counts only warnings that name the key in quotes, so other start messages do not matter.
        for (const auto& line : log.Lines())
            lines += line.level == engine::LogLevel::Warning &&
                     line.text.find("\"camerapos\"") != std::string::npos;
        // NaN equals nothing, so that case rightly expects a warning; only the 72 expects none.
        EXPECT_EQ(lines, c.height == c.stored ? 0 : 1);
        const double kept = store_->GetFloat("camerapos");
        // Reading must not write the corrected height back. NaN differs even from itself, so it
        // needs the second test.
        EXPECT_TRUE(kept == c.stored || (std::isnan(kept) && std::isnan(c.stored)))
            << "the stored value waits for the next station";
    }
}

TEST_F(CameraManagerTest, AReturnWhoseDirectorIsGoneStopsQuietly) {
    manager().GotoNewCamera(Type::StateCamera);
    StartReturn(Type::StateCamera, {5.f, 0.f, 5.f});
    // The caller still exists and keeps resuming the coroutine, which now has to notice that its
    // manager is gone.
    scene_->engine->Destroy(manager().gameObject());
    scene_->RunFor(2 * kSwitch + 1.f);  // must not touch the destroyed director

    // No one is left to bring the HUD back, although the time for it has passed.
    EXPECT_FALSE(scene_->hud->enabled());
    // The height was saved in the coroutine's first step, before the manager was destroyed, so the
    // raise is kept.
    EXPECT_FLOAT_EQ(store_->GetFloat("camerapos", 0.f), 66.f);
}

}  // namespace
