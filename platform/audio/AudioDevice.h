#pragma once
#include "platform/audio/AudioClip.h"

namespace engine {

// What the audio system needs from a sound output. A window backend plays the
// voices on a real mixer; the headless device only keeps their state.
// The clip passed to StartVoice stays alive until the voice is stopped or ends.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Returns a voice id greater than 0, or 0 when the voice could not start.
    virtual int StartVoice(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void StopVoice(int voice) = 0;
    virtual void SetVoiceVolume(int voice, float volume) = 0;
    virtual bool IsVoicePlaying(int voice) const = 0;
    // Real time passing; a device that plays on its own clock ignores it.
    virtual void Advance(float /*seconds*/) {}
    // Holds every voice where it is (the game went into the background), or
    // lets them play on.
    virtual void SetPaused(bool /*paused*/) {}
};

}  // namespace engine
