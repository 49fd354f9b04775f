/*
 * Drives an AudioSource inside a real Engine whose audio goes to a headless device, then compares
 * three views of the outcome: the device's event list, the audio system's history and the source's
 * own getters. The fixture installs the device before it creates the source, so every voice is
 * seen from the first. Audio time moves only when a test calls Run or Update, so tests start
 * voices, step the clock and then assert.
 */
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

using Kind = HeadlessAudioDevice::Event::Kind;

// At 100 samples a second a clip's length follows from its sample count: 0.5 seconds gives 50
// samples, and each quarter-second step covers exactly 25.
std::shared_ptr<const AudioClip> MakeClip(const std::string& name, float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = 100;
    clip->samples.assign(static_cast<size_t>(seconds * 100.0f), 0.1f);
    return clip;
}

// An engine with one source on a headless device the test can look into.
class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() {
        auto device = std::make_unique<HeadlessAudioDevice>();
        // Taken before the move, which empties the unique_ptr. The audio system owns the device
        // from then on, so this pointer must not be used once a test sets another device.
        device_ = device.get();
        engine_.audio().SetDevice(std::move(device));
        source_ = &engine_.CreateObject("Speaker").AddComponent<AudioSource>();
    }

    // Runs the audio on by whole quarter seconds so the sums stay exact.
    void Run(float seconds) {
        // 0.25 is exact in binary, so t gathers no rounding error. Other lengths round up:
        // Run(0.6f) would take three steps and advance 0.75 seconds.
        for (float t = 0; t < seconds; t += 0.25f) engine_.audio().Update(0.25f);
    }
    int Starts() const { return Count(Kind::Start); }
    int Stops() const { return Count(Kind::Stop); }
    int Count(Kind kind) const {
        int n = 0;
        for (const auto& e : device_->events()) n += e.kind == kind ? 1 : 0;
        return n;
    }
    // Needs at least one event, since back() on an empty list is undefined. It reads the newest
    // event of either kind, so call it right after the start you want.
    int LastVoice() const { return device_->events().back().voice; }

    Engine engine_;
    HeadlessAudioDevice* device_ = nullptr;
    AudioSource* source_ = nullptr;
};

TEST_F(AudioSourceTest, PlayRestartsTheMainVoiceFromTheBeginning) {
    source_->clip = MakeClip("Music", 4.0f);
    source_->Play();
    Run(1.0f);
    ASSERT_FLOAT_EQ(source_->time(), 1.0f);

    // The second Play stops the running voice and starts a new one, which gives two starts and one
    // stop but a single voice still playing.
    source_->Play();

    EXPECT_TRUE(source_->isPlaying());
    EXPECT_FLOAT_EQ(source_->time(), 0.0f);
    EXPECT_EQ(Starts(), 2);
    EXPECT_EQ(Stops(), 1);
    EXPECT_EQ(device_->PlayingCount(), 1);
}

TEST_F(AudioSourceTest, OneShotsRequestedInTheSameFrameAllPlayOverTheMainVoice) {
    source_->clip = MakeClip("Music", 10.0f);
    source_->loop = true;
    source_->Play();

    source_->PlayOneShot(MakeClip("CarMerge", 0.5f));
    source_->PlayOneShot(MakeClip("CarMerge", 0.5f));
    source_->PlayOneShot(MakeClip("ClockTick", 1.0f), 0.5f);

    // One looping main voice plus three one-shots. After 0.5 seconds both CarMerge voices run out,
    // and after 1.0 second ClockTick does too, leaving only the loop.
    EXPECT_EQ(device_->PlayingCount(), 4);
    EXPECT_EQ(Stops(), 0);
    Run(0.5f);
    EXPECT_EQ(device_->PlayingCount(), 2) << "the short one-shots end, the rest play on";
    Run(0.5f);
    EXPECT_EQ(device_->PlayingCount(), 1);
    EXPECT_TRUE(source_->isPlaying());

    const auto history = engine_.audio().history();
    // Voices that ran out by themselves add no record, so the history holds just the four requests
    // in call order: Play at index 0, then the one-shots at 1 to 3.
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[1].kind, PlayRecord::Kind::OneShot);
    EXPECT_EQ(history[2].clip, "CarMerge");
    EXPECT_FLOAT_EQ(history[3].volume, 0.5f);
    EXPECT_EQ(history[3].source, "Speaker");
}

TEST_F(AudioSourceTest, OneShotsDoNotCountAsPlaying) {
    source_->PlayOneShot(MakeClip("ButtonClick", 1.0f));
    // isPlaying looks at the main voice alone, although the device does have a voice running.
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(device_->PlayingCount(), 1);
}

TEST_F(AudioSourceTest, MuteSilencesWithoutStoppingAndUnmuteResumesInPlace) {
    source_->clip = MakeClip("Music", 10.0f);
    source_->volume = 0.8f;
    source_->Play();
    const int voice = LastVoice();
    Run(1.0f);

    source_->mute = true;
    // A changed mute flag reaches the running voice on the next audio update, so each change is
    // followed by a Run before the volume is read.
    Run(1.0f);
    EXPECT_FLOAT_EQ(device_->VoiceVolume(voice), 0.0f);
    EXPECT_TRUE(source_->isPlaying());

    source_->mute = false;
    Run(0.25f);
    EXPECT_FLOAT_EQ(device_->VoiceVolume(voice), 0.8f);
    // The clip moves on while muted: 1.0 second heard, 1.0 silent and 0.25 after unmuting make
    // 2.25.
    EXPECT_FLOAT_EQ(source_->time(), 2.25f);
    EXPECT_EQ(Starts(), 1) << "unmuting must not restart the clip";
}

TEST_F(AudioSourceTest, AMutedSourceStartsItsVoicesSilent) {
    source_->mute = true;
    source_->clip = MakeClip("Music", 10.0f);
    source_->Play();
    source_->PlayOneShot(MakeClip("NewCar", 1.0f));

    // The start events themselves must carry zero volume. If mute were applied only by a later
    // update, each voice would be heard briefly first.
    for (const auto& e : device_->events()) {
        EXPECT_TRUE(e.muted) << e.clip;
        EXPECT_FLOAT_EQ(e.volume, 0.0f);
    }
    for (const auto& r : engine_.audio().history()) EXPECT_TRUE(r.muted) << r.clip;
}

struct Lifetime {
    bool loop;
    float clipSeconds;
    float runSeconds;
    bool playing;
    float time;
};

TEST_F(AudioSourceTest, NonLoopingClipsEndAfterTheirLengthLoopingOnesNever) {
    // Reaching the exact length already counts as the end for a plain clip, and its time reads 0
    // afterwards. A looping clip wraps instead, so 60.25 seconds into a one-second loop reads
    // 0.25.
    const Lifetime cases[] = {
        {false, 1.0f, 0.75f, true, 0.75f}, {false, 1.0f, 1.0f, false, 0.0f},
        {false, 1.0f, 5.0f, false, 0.0f},  {true, 1.0f, 1.0f, true, 0.0f},
        {true, 1.0f, 60.25f, true, 0.25f},
    };
    for (const Lifetime& c : cases) {
        SCOPED_TRACE(::testing::Message() << "loop " << c.loop << " run " << c.runSeconds);
        // The cases share one source, so this clears the main voice that a looping case leaves
        // running.
        source_->Stop();
        source_->clip = MakeClip("Clip", c.clipSeconds);
        source_->loop = c.loop;
        source_->Play();
        Run(c.runSeconds);
        EXPECT_EQ(source_->isPlaying(), c.playing);
        EXPECT_FLOAT_EQ(source_->time(), c.time);
    }
}

TEST_F(AudioSourceTest, StopEndsTheMainVoiceAndEveryOneShot) {
    source_->clip = MakeClip("Music", 10.0f);
    source_->Play();
    source_->PlayOneShot(MakeClip("RoadUnlock", 3.0f));

    source_->Stop();

    EXPECT_FALSE(source_->isPlaying());
    // Checked with no update in between: Stop takes effect at once, on the device and in the audio
    // system's own voice count.
    EXPECT_EQ(device_->PlayingCount(), 0);
    EXPECT_EQ(engine_.audio().history().back().kind, PlayRecord::Kind::Stop);
    EXPECT_EQ(engine_.audio().voiceCount(), 0);
}

TEST_F(AudioSourceTest, StopWithNothingPlayingRecordsNothing) {
    source_->Stop();
    EXPECT_TRUE(engine_.audio().history().empty());
}

TEST_F(AudioSourceTest, DisablingOrDestroyingTheSourceSilencesIt) {
    source_->clip = MakeClip("Music", 10.0f);
    source_->Play();
    source_->SetEnabled(false);
    EXPECT_EQ(device_->PlayingCount(), 0);
    source_->Play();
    EXPECT_EQ(Starts(), 1) << "a disabled source plays nothing";

    source_->SetEnabled(true);
    source_->PlayOneShot(MakeClip("TapTap", 3.0f));
    // The source goes away with its object, so source_ dangles from here on and only the device
    // and the audio system are asked.
    engine_.DestroyImmediate(source_->gameObject());
    engine_.audio().Update(0.25f);
    EXPECT_EQ(device_->PlayingCount(), 0);
    EXPECT_EQ(engine_.audio().voiceCount(), 0);
}

TEST_F(AudioSourceTest, VoiceVolumeIsSourceVolumeTimesScaleTimesMaster) {
    source_->volume = 0.5f;
    source_->PlayOneShot(MakeClip("NewCar", 5.0f), 0.5f);
    const int voice = LastVoice();
    EXPECT_FLOAT_EQ(device_->VoiceVolume(voice), 0.25f);

    engine_.audio().SetMasterVolume(0.5f);
    source_->volume = 2.0f;  // clamped to 1
    // The one-shot keeps its 0.5 scale for later updates: 1 (clamped) x 0.5 scale x 0.5 master is
    // 0.25 again. Without the clamp it would be 0.5.
    engine_.audio().Update(0.25f);
    EXPECT_FLOAT_EQ(device_->VoiceVolume(voice), 0.25f);
}

TEST_F(AudioSourceTest, PlayWithoutAClipOnlyWarns) {
    LogCapture log;
    source_->Play();
    source_->PlayOneShot(nullptr);
    EXPECT_EQ(Starts(), 0);
    // One line from each of the two calls.
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(AudioSourceTest, ANewDeviceDoesNotMakeOldVoicesLookAlive) {
    source_->clip = MakeClip("Music", 10.0f);
    source_->Play();
    engine_.audio().SetDevice(std::make_unique<HeadlessAudioDevice>());
    EXPECT_FALSE(source_->isPlaying());

    // The new device hands out the same first voice id to another source.
    auto& other = engine_.CreateObject("Other").AddComponent<AudioSource>();
    other.clip = MakeClip("Other", 10.0f);
    other.Play();
    EXPECT_TRUE(other.isPlaying());
    // Both sources now hold the same voice id, so the id alone can't tell whether a voice is
    // alive; the old source must still report silence.
    EXPECT_FALSE(source_->isPlaying());
}

}  // namespace
}  // namespace engine
