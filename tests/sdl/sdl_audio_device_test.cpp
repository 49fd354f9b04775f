/*
 * Checks the SDL audio device through the voice ids it hands out, choosing the driver with the
 * SDL_AUDIODRIVER variable. StartVoice returns a positive id, or 0 when nothing starts, and later
 * calls name the voice by that id. The variable belongs to the whole process, so the fixture sets
 * it again before it opens each device.
 */
#include "platform/sdl/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

// A sine wave peaking at 0.5 that advances 0.1 radians a sample, about 351 Hz at this rate.
AudioClip Tone(const std::string& name, float seconds) {
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = 22050;
    clip.samples.resize(static_cast<size_t>(seconds * 22050));
    for (size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.1f);
    return clip;
}

TEST(SdlAudio, FallsBackToTheDummyDriverWhenTheDefaultOneCannotOpen) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    Engine engine;
    std::string message;
    ASSERT_TRUE(InstallSdlAudio(engine, &message)) << message;
    // The cast gives null for any other kind of device, so the check after it catches an engine
    // that was left with one.
    auto* device = dynamic_cast<SdlAudioDevice*>(&engine.audio().device());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->driverName(), "dummy");
    EXPECT_NE(message.find("dummy"), std::string::npos) << message;
}

class SdlVoices : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        device_ = SdlAudioDevice::Open(&error);
        ASSERT_NE(device_, nullptr) << error;
    }
    std::unique_ptr<SdlAudioDevice> device_;
    // Five seconds, or 110250 samples, so that an unlooped voice does not run out during checks
    // that never wait.
    AudioClip long_ = Tone("hum", 5.f);
};

TEST_F(SdlVoices, AVoicePlaysUntilItIsStoppedAndItsClipIsConvertedOnce) {
    const int a = device_->StartVoice(long_, 0.8f, false);
    const int b = device_->StartVoice(long_, 0.3f, true);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(device_->IsVoicePlaying(a));
    EXPECT_TRUE(device_->IsVoicePlaying(b));
    EXPECT_EQ(device_->convertedClipCount(), 1u);
    device_->SetVoiceVolume(a, 0.f);
    device_->StopVoice(a);
    EXPECT_FALSE(device_->IsVoicePlaying(a));
    EXPECT_TRUE(device_->IsVoicePlaying(b));
}

TEST_F(SdlVoices, AStoppedVoiceStaysStoppedWhenALaterVoiceTakesItsChannel) {
    const int first = device_->StartVoice(long_, 1.f, false);
    device_->StopVoice(first);
    const int second = device_->StartVoice(long_, 1.f, false);
    ASSERT_GT(second, 0);
    EXPECT_TRUE(device_->IsVoicePlaying(second));
    // The old id must not come to mean the newer voice, so ids cannot simply be channel numbers.
    EXPECT_FALSE(device_->IsVoicePlaying(first));
    device_->StopVoice(first);  // must not silence the new voice
    EXPECT_TRUE(device_->IsVoicePlaying(second));
}

TEST_F(SdlVoices, WhenEveryChannelIsBusyOrTheClipIsEmptyNothingStarts) {
    for (int i = 0; i < SdlAudioDevice::kChannels; ++i)
        ASSERT_GT(device_->StartVoice(long_, 1.f, true), 0) << i;
    // Made only once the channels are full, so the two lines counted belong to the two refusals
    // below.
    LogCapture log;
    EXPECT_EQ(device_->StartVoice(long_, 1.f, false), 0);
    EXPECT_EQ(device_->StartVoice(AudioClip{"silence", 44100, {}}, 1.f, false), 0);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_FALSE(device_->IsVoicePlaying(0));
    EXPECT_FALSE(device_->IsVoicePlaying(12345));
}

}  // namespace
}  // namespace engine
