/*
 * Maps the handles held by sources to voices on the output device. StartVoice adds an entry;
 * Update ages it, resends its volume when that changed, and drops it once the device reports it
 * over or its source is gone. Handles count up from 1, so a stale one finds nothing. An entry's
 * clip pointer keeps the samples alive, so a playing voice must be stopped on the device before
 * its entry is erased.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
// A long session plays thousands of effects; the oldest records go first.
constexpr size_t kMaxHistory = 4096;

// NaN is caught first because std::clamp would let it through, and it would then compare unequal
// to the applied volume on every update.
float Clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

AudioSystem::AudioSystem() : device_(std::make_unique<HeadlessAudioDevice>()) {}

AudioSystem::~AudioSystem() {
    // voices_ is destroyed before device_, so without this the clips could be freed while the
    // device still plays them.
    StopAll();
}

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    if (!device) {
        Log::Warning("AudioSystem: ignored a null audio device");
        return;
    }
    // Device ids mean something only to the device that issued them, so the entries must go before
    // the swap.
    StopAll();
    device_ = std::move(device);
    // SetPaused returns early when nothing changes, so a device installed during a pause has to be
    // told here.
    device_->SetPaused(paused_);
}

void AudioSystem::SetMasterVolume(float volume) {
    masterVolume_ = Clamp01(volume);
}

void AudioSystem::StopAll() {
    for (auto& [handle, voice] : voices_) device_->StopVoice(voice.deviceId);
    voices_.clear();
}

float AudioSystem::MixedVolume(const AudioSource& source, float volumeScale) const {
    if (source.mute) return 0.0f;
    // A source at 0.5 with a one-shot scale of 0.5 and a master of 0.8 is sent as 0.2.
    return Clamp01(source.volume) * Clamp01(volumeScale) * masterVolume_;
}

void AudioSystem::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    device_->SetPaused(paused);
}

void AudioSystem::Update(float unscaledDeltaTime) {
    // The clock stands still too, so record times leave out paused spells.
    if (paused_) return;
    const float dt = unscaledDeltaTime > 0.0f ? unscaledDeltaTime : 0.0f;
    now_ += dt;
    // Advancing first lets voices that end in this step be dropped in the same update.
    device_->Advance(dt);
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        const AudioSource* source = v.source.get();
        if (!source) device_->StopVoice(v.deviceId);  // its source was destroyed
        if (!source || !device_->IsVoicePlaying(v.deviceId)) {
            it = voices_.erase(it);
            continue;
        }
        v.elapsed += dt;
        const float volume = MixedVolume(*source, v.volumeScale);
        if (volume != v.applied) {
            device_->SetVoiceVolume(v.deviceId, volume);
            v.applied = volume;
        }
        ++it;
    }
}

int AudioSystem::StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip,
                            float volumeScale, bool loop, PlayRecord::Kind kind) {
    if (!clip) return 0;
    const float volume = MixedVolume(source, volumeScale);
    const int deviceId = device_->StartVoice(*clip, volume, loop);
    // Recorded before the result is checked, so the history also holds requests the device could
    // not play.
    Record(kind, source, clip->name, Clamp01(source.volume) * Clamp01(volumeScale), loop);
    if (deviceId <= 0) {
        Log::Warning("AudioSystem: the device could not play '" + clip->name + "'");
        return 0;
    }
    const int handle = nextHandle_++;
    voices_.emplace(handle, Voice{deviceId, Ref<AudioSource>(source), std::move(clip), volumeScale,
                                  loop, 0.0f, volume});
    return handle;
}

void AudioSystem::StopVoice(int handle) {
    auto it = voices_.find(handle);
    if (it == voices_.end()) return;
    device_->StopVoice(it->second.deviceId);
    voices_.erase(it);
}

bool AudioSystem::StopVoicesOf(const AudioSource& source) {
    bool stopped = false;
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->second.source.get() != &source) {
            ++it;
            continue;
        }
        // Asked before stopping: an entry can outlive its sound until the next Update, and such a
        // voice does not count.
        stopped = stopped || device_->IsVoicePlaying(it->second.deviceId);
        device_->StopVoice(it->second.deviceId);
        it = voices_.erase(it);
    }
    return stopped;
}

bool AudioSystem::IsVoicePlaying(int handle) const {
    auto it = voices_.find(handle);
    return it != voices_.end() && device_->IsVoicePlaying(it->second.deviceId);
}

float AudioSystem::VoiceTime(int handle) const {
    if (!IsVoicePlaying(handle)) return 0.0f;
    const Voice& v = voices_.at(handle);
    const float length = v.clip->length();
    if (length <= 0.0f) return 0.0f;
    // A looping 1 s clip after 2.5 s is at 0.5; one that does not loop is held at its length.
    return v.loop ? std::fmod(v.elapsed, length) : std::min(v.elapsed, length);
}

void AudioSystem::Record(PlayRecord::Kind kind, const AudioSource& source, const std::string& clip,
                         float volume, bool loop) {
    history_.push_back({kind, source.name(), clip, volume, loop, source.mute, now_});
    while (history_.size() > kMaxHistory) history_.pop_front();
}

}  // namespace engine
