/*
 * Turns play and stop requests on a scene object into voices of the engine's audio system. Only
 * the main voice's handle is kept; a one-shot's handle is dropped, so those voices are reached
 * again only through StopVoicesOf, which looks voices up by source.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
// A disabled source could never be stopped by disabling it again, so it plays nothing.
bool CanPlay(const AudioSource& source) {
    if (source.isActiveAndEnabled()) return true;
    Log::Warning("Can not play a disabled audio source '" + source.name() + "'");
    return false;
}
}  // namespace

void AudioSource::Play() {
    if (!CanPlay(*this)) return;
    if (!clip) {
        Log::Warning("AudioSource '" + name() + "' has no clip to play");
        return;
    }
    AudioSystem& audio = engine().audio();
    // A handle of 0, or of a voice already dropped, is simply not found, so no check is needed.
    audio.StopVoice(mainVoice_);
    mainVoice_ = audio.StartVoice(*this, clip, 1.0f, loop, PlayRecord::Kind::Play);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
    if (!CanPlay(*this)) return;
    if (!oneShot) {
        Log::Warning("AudioSource '" + name() + "' was asked to play a null clip once");
        return;
    }
    engine().audio().StartVoice(*this, oneShot, volumeScale, false, PlayRecord::Kind::OneShot);
}

void AudioSource::Stop() {
    AudioSystem& audio = engine().audio();
    // StopVoicesOf ends the main voice along with the one-shots. It reports whether one was still
    // playing, so stopping or disabling a silent source records nothing.
    mainVoice_ = 0;
    if (audio.StopVoicesOf(*this))
        audio.Record(PlayRecord::Kind::Stop, *this, clip ? clip->name : std::string(), volume,
                     loop);
}

bool AudioSource::isPlaying() const {
    return mainVoice_ != 0 && engine().audio().IsVoicePlaying(mainVoice_);
}

float AudioSource::time() const {
    return mainVoice_ != 0 ? engine().audio().VoiceTime(mainVoice_) : 0.0f;
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
