#pragma once
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Object.h"

namespace engine {

class AudioSource;

// One request made of the audio system, kept for tests and state dumps.
struct PlayRecord {
    enum class Kind { Play, OneShot, Stop };
    Kind kind;
    std::string source;  // name of the source's scene object
    std::string clip;
    float volume;  // source volume times the one-shot scale, before mute and master
    bool loop;
    bool muted;
    double time;  // unscaled seconds the audio system had run
};

// Where audio sources send their sounds. It owns the output device (headless
// unless a backend installs one), keeps every voice's clip alive while it
// plays, and applies each source's mute and volume to its voices on Update.
class AudioSystem {
public:
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Voices on the old device are stopped; a null device is refused.
    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() const { return *device_; }

    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume);

    // Once a frame on unscaled time: runs the voices on and drops the ended ones.
    void Update(float unscaledDeltaTime);
    // Holds every voice (the game is paused); Update runs nothing meanwhile.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    std::vector<PlayRecord> history() const { return {history_.begin(), history_.end()}; }
    void ClearHistory() { history_.clear(); }
    int voiceCount() const { return static_cast<int>(voices_.size()); }

    // --- used by AudioSource; a voice handle is 0 when nothing started ---
    int StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale,
                   bool loop, PlayRecord::Kind kind);
    void StopVoice(int handle);
    // Stops every voice of the source; true when one was playing.
    bool StopVoicesOf(const AudioSource& source);
    bool IsVoicePlaying(int handle) const;
    // Seconds into the clip, 0 for a voice that is not playing.
    float VoiceTime(int handle) const;
    void Record(PlayRecord::Kind kind, const AudioSource& source, const std::string& clip,
                float volume, bool loop);

private:
    struct Voice {
        int deviceId;
        Ref<AudioSource> source;
        std::shared_ptr<const AudioClip> clip;
        float volumeScale;
        bool loop;
        float elapsed = 0;
        float applied;  // volume last sent to the device
    };

    float MixedVolume(const AudioSource& source, float volumeScale) const;
    void StopAll();

    std::unique_ptr<AudioDevice> device_;
    std::map<int, Voice> voices_;
    std::deque<PlayRecord> history_;
    float masterVolume_ = 1.0f;
    double now_ = 0;
    int nextHandle_ = 1;
    bool paused_ = false;
};

}  // namespace engine
