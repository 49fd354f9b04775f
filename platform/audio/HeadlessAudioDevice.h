#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace engine {

// Plays nothing: voices run on the time fed to Advance and end after their
// clip's length unless they loop. Every start and stop is recorded.
class HeadlessAudioDevice : public AudioDevice {
public:
    struct Event {
        enum class Kind { Start, Stop };
        Kind kind;
        int voice;
        std::string clip;
        float volume;  // when started, or when stopped
        bool loop;
        bool muted;  // at volume 0 at that moment
    };

    int StartVoice(const AudioClip& clip, float volume, bool loop) override;
    void StopVoice(int voice) override;
    void SetVoiceVolume(int voice, float volume) override;
    bool IsVoicePlaying(int voice) const override;
    void Advance(float seconds) override;
    void SetPaused(bool paused) override { paused_ = paused; }
    bool paused() const { return paused_; }

    const std::vector<Event>& events() const { return events_; }
    int PlayingCount() const { return static_cast<int>(voices_.size()); }
    // -1 for a voice that is not playing.
    float VoiceVolume(int voice) const;
    // Seconds the voice has played, -1 for a voice that is not playing.
    float VoiceElapsed(int voice) const;

private:
    struct Voice {
        std::string clip;
        float length;
        float volume;
        bool loop;
        float elapsed = 0;
    };

    std::map<int, Voice> voices_;  // playing voices only
    std::vector<Event> events_;
    int nextId_ = 1;
    bool paused_ = false;
};

}  // namespace engine
