#pragma once
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace engine {

// Plays clips from a scene object: one main voice (Play restarts it) and any
// number of overlapping one-shots. Mute silences the voices without stopping
// them, so unmuting is heard at once from where the sound has got to. Mute and
// volume changes reach the voices on the audio system's next update.
// Disabling the source stops everything it plays; a disabled source plays nothing.
class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool mute = false;
    float volume = 1.0f;  // 0..1

    // Starts `clip` from the beginning on the main voice, stopping what it played.
    void Play();
    // Plays a clip once over whatever is already playing.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1.0f);
    // Stops the main voice and every one-shot.
    void Stop();

    // Whether the main voice is playing; one-shots do not count.
    bool isPlaying() const;
    // Seconds into the main voice's clip, 0 when it is not playing.
    float time() const;

    void OnDisable() override;

private:
    int mainVoice_ = 0;
};

}  // namespace engine
