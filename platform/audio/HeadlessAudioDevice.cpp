/*
 * Simulates an output device by keeping a table of running voices and a log of events. Being in
 * the table is what counts as playing, so a voice ends by being erased, either by StopVoice or by
 * Advance when its time is up. Ids count up from 1, and unknown ones are ignored.
 */
#include "platform/audio/HeadlessAudioDevice.h"

namespace engine {

int HeadlessAudioDevice::StartVoice(const AudioClip& clip, float volume, bool loop) {
    const int id = nextId_++;
    events_.push_back({Event::Kind::Start, id, clip.name, volume, loop, volume <= 0.0f});
    // A clip without samples is over as soon as it starts, unless it loops.
    if (loop || clip.length() > 0.0f) voices_[id] = Voice{clip.name, clip.length(), volume, loop};
    return id;
}

void HeadlessAudioDevice::StopVoice(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    const Voice& v = it->second;
    // Logged before the erase, because v refers into the entry.
    events_.push_back({Event::Kind::Stop, voice, v.clip, v.volume, v.loop, v.volume <= 0.0f});
    voices_.erase(it);
}

void HeadlessAudioDevice::SetVoiceVolume(int voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

bool HeadlessAudioDevice::IsVoicePlaying(int voice) const {
    return voices_.contains(voice);
}

void HeadlessAudioDevice::Advance(float seconds) {
    // The negated comparison turns away NaN as well as zero and negative steps.
    if (!(seconds > 0.0f) || paused_) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        v.elapsed += seconds;
        // A voice that runs out leaves no Stop event; only StopVoice logs one.
        if (!v.loop && v.elapsed >= v.length)
            it = voices_.erase(it);
        else
            ++it;
    }
}

float HeadlessAudioDevice::VoiceVolume(int voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? -1.0f : it->second.volume;
}

float HeadlessAudioDevice::VoiceElapsed(int voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? -1.0f : it->second.elapsed;
}

}  // namespace engine
