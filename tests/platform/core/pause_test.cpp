// A game without the focus (its window in the background or minimised) stands
// still, as a phone suspends an app, unless it is told to run in the background.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/backend/Backend.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/routines/Routine.h"
#include "platform/store/KeyValueStore.h"
#include "platform/tween/TweenManager.h"

namespace engine {
namespace {

// Sixty of these frames make one second, which the frame counts in the tests rely on.
constexpr float kFrame = 1.f / 60.f;

// Counts its frames into the store and runs a one-second timer, as the game's
// managers and boosts do.
struct Ticker : Component {
    int updates = 0;
    bool timerDone = false;
    void Start() override { StartCoroutine(Timer()); }
    // The count goes to the store in the same step as the field, so a write made while suspended
    // would show as a difference between the two.
    void Update() override { engine().store().SetInt("updates", ++updates); }
    Routine Timer() {
        // Started from Start, so the wait begins in the first ticked frame and ends about sixty
        // running frames later.
        co_await WaitForSeconds{1.f};
        timerDone = true;
    }
};

// Counts renders separately from updates, which lets a test see that drawing continues while the
// game stands still.
struct CountingBackend : Backend {
    int rendered = 0;
    const char* name() const override { return "counting"; }
    bool PumpEvents(Engine&) override { return true; }
    void Render(Engine&) override { ++rendered; }
    float NextFrameTime(Engine&) override { return kFrame; }
};

class PauseTest : public ::testing::Test {
protected:
    PauseTest() {
        auto device = std::make_unique<HeadlessAudioDevice>();
        // Ownership moves to the audio system on the next line; this raw pointer stays usable only
        // while that system keeps the device.
        device_ = device.get();
        engine_.audio().SetDevice(std::move(device));
        engine_.SetBackend(&backend_);
        GameObject& o = engine_.CreateObject("Ticker");
        ticker_ = &o.AddComponent<Ticker>();
        auto& music = o.AddComponent<AudioSource>();
        auto clip = std::make_shared<AudioClip>();
        clip->name = "music";
        clip->sampleRate = 100;
        // A hundred samples at 100 per second make a one-second clip. It loops, so it is still
        // playing however many frames a test runs.
        clip->samples.assign(100, 0.1f);
        music.clip = clip;
        music.loop = true;
        music.Play();
        // Ten units over two seconds: after thirty frames the tween is still under way, so any
        // progress during a pause would change the position.
        engine_.tweens().Move(o.transform(), {10.f, 0.f, 0.f}, 2.f);
    }
    // Members are destroyed in reverse order, so backend_ goes before engine_. Detaching it here
    // keeps the engine from holding a dangling pointer during its own destruction.
    ~PauseTest() override { engine_.SetBackend(nullptr); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_.Tick(kFrame);
    }
    // Reads the voice of the latest device event, so it needs at least one event; the fixture's
    // music is the only sound played.
    float VoiceElapsed() const { return device_->VoiceElapsed(device_->events().back().voice); }

    Engine engine_;
    CountingBackend backend_;
    HeadlessAudioDevice* device_ = nullptr;
    Ticker* ticker_ = nullptr;
};

TEST_F(PauseTest, WithoutTheFocusTimeTimersTweensAndSoundStandStillAndNothingIsWritten) {
    // Half a second leaves the timer and the tween unfinished. The 120 frames run later without
    // focus would complete both if time passed.
    Frames(30);
    ASSERT_FALSE(engine_.suspended());
    const double time = engine_.time().time();
    const uint64_t frames = engine_.time().frameCount();
    const int updates = ticker_->updates;
    const glm::vec3 position = ticker_->transform().position();
    const float played = VoiceElapsed();
    const auto stored = engine_.store().AllEntries();
    const int rendered = backend_.rendered;

    engine_.SetFocused(false);
    EXPECT_TRUE(engine_.suspended());
    EXPECT_TRUE(device_->paused());
    Frames(120);  // two seconds of real frames

    EXPECT_EQ(engine_.time().time(), time);
    EXPECT_EQ(engine_.time().frameCount(), frames);
    EXPECT_EQ(ticker_->updates, updates);
    EXPECT_FALSE(ticker_->timerDone) << "the one-second timer ran while paused";
    EXPECT_EQ(ticker_->transform().position(), position);
    EXPECT_FLOAT_EQ(VoiceElapsed(), played);
    EXPECT_EQ(device_->PlayingCount(), 1) << "the music is held, not stopped";
    EXPECT_EQ(engine_.store().AllEntries().size(), stored.size());
    EXPECT_EQ(engine_.store().GetInt("updates"), updates);
    EXPECT_EQ(backend_.rendered, rendered + 120) << "the window still shows the game";

    // Back in focus, everything goes on from where it stood.
    engine_.SetFocused(true);
    EXPECT_FALSE(device_->paused());
    Frames(1);
    EXPECT_NEAR(engine_.time().time(), time + kFrame, 1e-6);
    EXPECT_EQ(ticker_->updates, updates + 1);
    // With the 30 frames before the pause and the one just run this makes 61, just past the
    // one-second timer.
    Frames(30);
    EXPECT_TRUE(ticker_->timerDone);
    EXPECT_GT(VoiceElapsed(), played);
}

TEST_F(PauseTest, APressThatCameWhilePausedIsDroppedNotKeptForLater) {
    Frames(1);
    engine_.SetFocused(false);
    // Press and release fall in separate suspended frames. Neither edge may surface in the first
    // frame after the focus returns.
    engine_.input().PressButton(0);
    Frames(1);
    engine_.input().ReleaseButton(0);
    Frames(1);
    engine_.SetFocused(true);
    Frames(1);
    EXPECT_FALSE(engine_.input().GetMouseButtonDown(0));
    EXPECT_FALSE(engine_.input().GetMouseButtonUp(0));
}

TEST_F(PauseTest, RunningInTheBackgroundIgnoresTheFocus) {
    engine_.SetRunInBackground(true);
    Frames(1);
    engine_.SetFocused(false);
    EXPECT_FALSE(engine_.suspended());
    EXPECT_FALSE(device_->paused());
    const double time = engine_.time().time();
    Frames(60);
    EXPECT_NEAR(engine_.time().time(), time + 1.0, 1e-4);
    // One frame before the focus was lost and sixty after make 61, enough for the one-second
    // timer.
    EXPECT_TRUE(ticker_->timerDone);

    // Told to stop running in the background while unfocused, it pauses.
    engine_.SetRunInBackground(false);
    // The setting takes effect at once, with no Tick and no second SetFocused call.
    EXPECT_TRUE(engine_.suspended());
    EXPECT_TRUE(device_->paused());
}

}  // namespace
}  // namespace engine
