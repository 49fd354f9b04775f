#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/audio/AudioDevice.h"

struct Mix_Chunk;

namespace engine {

class Engine;

// Plays the engine's voices on SDL2_mixer. Each clip is converted to the
// mixer's format once and kept; a voice is one mixer channel, and a channel
// taken over by a later voice no longer counts as the old voice playing.
class SdlAudioDevice : public AudioDevice {
public:
    static constexpr int kChannels = 32;

    // Opens the mixer on the default audio driver, or on the dummy driver
    // when that fails (no sound card). Null, with both reasons in `error`,
    // when neither opens.
    static std::unique_ptr<SdlAudioDevice> Open(std::string* error);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    int StartVoice(const AudioClip& clip, float volume, bool loop) override;
    void StopVoice(int voice) override;
    void SetVoiceVolume(int voice, float volume) override;
    bool IsVoicePlaying(int voice) const override;
    void SetPaused(bool paused) override;

    std::string driverName() const;
    size_t convertedClipCount() const { return chunks_.size(); }

private:
    SdlAudioDevice(int frequency, unsigned short format, int channels);

    struct Converted;  // a clip in the mixer's format
    using ClipKey = std::tuple<const void*, size_t, int, std::string>;

    Mix_Chunk* ChunkFor(const AudioClip& clip);
    std::unique_ptr<Converted> Convert(const AudioClip& clip) const;
    int ChannelOf(int voice) const;  // -1 once the voice lost its channel

    int frequency_;
    unsigned short format_;
    int outputChannels_;
    std::map<ClipKey, std::unique_ptr<Converted>> chunks_;
    std::vector<int> channelVoice_;  // the voice each mixer channel last played
    std::map<int, int> voiceChannel_;
    int nextVoice_ = 1;
};

// Puts a mixer device into the engine's audio. Without any audio driver the
// engine keeps its silent device, and `message` says why; true when sound is on.
bool InstallSdlAudio(Engine& engine, std::string* message);

}  // namespace engine
