/*
 * Clips are played as whole converted chunks on SDL_mixer channels. StartVoice takes the clip's
 * chunk from a cache, converting it on first use, finds a free channel and hands out a new voice
 * number. Two tables link voices and channels in both directions, and a voice counts as alive only
 * while they agree. The mixer must be open before anything is converted, because the target format
 * is the one the device really opened with.
 */
#include "platform/sdl/SdlAudioDevice.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdl/SdlHandles.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkFrames = 1024;

// A failed attempt leaves the audio subsystem as it found it, so the next one starts it afresh and
// can pick up another driver.
bool TryOpenMixer(std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
        *why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

int MixVolume(float volume) {
    // Written as a negated test so that NaN, which fails every comparison, gives silence too. With
    // a mixer maximum of 128, 0.5 gives 64 and 3.0 is capped at 128.
    if (!(volume > 0.f)) return 0;
    return static_cast<int>(std::lround(std::min(volume, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

// The chunk points into pcm without copying it, so pcm must not be resized once the chunk is made.
// Members are destroyed in reverse order, the chunk before its samples.
struct SdlAudioDevice::Converted {
    std::vector<unsigned char> pcm;  // the chunk plays from here
    SdlPtr<Mix_Chunk> chunk;
};

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string* error) {
    std::string first;
    if (!TryOpenMixer(&first)) {
        Log::Info("audio: the default driver did not open (" + first +
                  "); trying the dummy driver");
        // SDL reads this variable when the audio subsystem starts, so it has to be set before the
        // second attempt. The 1 overwrites a value already there.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string second;
        if (!TryOpenMixer(&second)) {
            if (error)
                *error = "no audio driver opened (default: " + first + "; dummy: " + second + ")";
            return nullptr;
        }
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may run at another rate, format or channel count than was asked for, so
    // conversion uses the values reported here.
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(frequency, format, channels));
}

SdlAudioDevice::SdlAudioDevice(int frequency, unsigned short format, int channels)
    : frequency_(frequency),
      format_(format),
      outputChannels_(channels),
      channelVoice_(static_cast<size_t>(kChannels), 0) {}

SdlAudioDevice::~SdlAudioDevice() {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    chunks_.clear();  // nothing plays them any more
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioDevice::driverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "none";
}

std::unique_ptr<SdlAudioDevice::Converted> SdlAudioDevice::Convert(const AudioClip& clip) const {
    std::vector<float> samples(clip.samples.size());
    // Clamping would let NaN through, so samples that are not finite become silence first.
    std::transform(clip.samples.begin(), clip.samples.end(), samples.begin(),
                   [](float s) { return std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f; });
    SdlPtr<SDL_AudioStream> stream(SDL_NewAudioStream(AUDIO_F32SYS, 1, clip.sampleRate, format_,
                                                      static_cast<Uint8>(outputChannels_),
                                                      frequency_));
    if (!stream) return nullptr;
    auto converted = std::make_unique<Converted>();
    const int bytes = static_cast<int>(samples.size() * sizeof(float));
    // The stream holds some samples back while it resamples. Without the flush the end of the clip
    // would be missing from the available bytes.
    if (SDL_AudioStreamPut(stream.get(), samples.data(), bytes) == 0 &&
        SDL_AudioStreamFlush(stream.get()) == 0) {
        converted->pcm.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream.get())));
        const int got = SDL_AudioStreamGet(stream.get(), converted->pcm.data(),
                                           static_cast<int>(converted->pcm.size()));
        // A failed read returns -1, which is taken as no bytes and ends in the empty test below.
        converted->pcm.resize(static_cast<size_t>(std::max(got, 0)));
    }
    if (converted->pcm.empty()) return nullptr;
    converted->chunk.reset(
        Mix_QuickLoad_RAW(converted->pcm.data(), static_cast<Uint32>(converted->pcm.size())));
    if (!converted->chunk) return nullptr;
    return converted;
}

Mix_Chunk* SdlAudioDevice::ChunkFor(const AudioClip& clip) {
    // A clip is recognised by the address, length and rate of its samples and by its name, not by
    // their contents. Samples changed in place keep playing the first conversion.
    ClipKey key{clip.samples.data(), clip.samples.size(), clip.sampleRate, clip.name};
    if (auto found = chunks_.find(key); found != chunks_.end()) return found->second->chunk.get();
    if (clip.empty() || clip.sampleRate <= 0) {
        Log::Warning("audio: clip \"" + clip.name + "\" has no samples to play");
        return nullptr;
    }
    std::unique_ptr<Converted> converted = Convert(clip);
    if (!converted) {
        Log::Warning("audio: cannot convert clip \"" + clip.name + "\": " + SDL_GetError());
        return nullptr;
    }
    // Fetched before the move below empties the pointer; the chunk itself stays where it is on the
    // heap.
    Mix_Chunk* chunk = converted->chunk.get();
    chunks_.emplace(std::move(key), std::move(converted));
    return chunk;
}

int SdlAudioDevice::StartVoice(const AudioClip& clip, float volume, bool loop) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return 0;
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || channel >= kChannels) {
        Log::Warning("audio: all " + std::to_string(kChannels) + " channels busy; \"" + clip.name +
                     "\" not played");
        return 0;
    }
    // A channel keeps the volume of its last voice, so the new one is set before the first sample
    // plays.
    Mix_Volume(channel, MixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Log::Warning("audio: cannot play \"" + clip.name + "\": " + Mix_GetError());
        return 0;
    }
    const int voice = nextVoice_++;
    int& owner = channelVoice_[static_cast<size_t>(channel)];
    // If voice 7 ended by itself on channel 3 and voice 9 now takes that channel, the entry for 7
    // goes, and a late StopVoice(7) cannot silence voice 9. An unused channel holds 0, for which
    // there is no entry to erase, as numbers start at 1.
    voiceChannel_.erase(owner);
    owner = voice;
    voiceChannel_[voice] = channel;
    return voice;
}

int SdlAudioDevice::ChannelOf(int voice) const {
    const auto found = voiceChannel_.find(voice);
    if (found == voiceChannel_.end()) return -1;
    return channelVoice_[static_cast<size_t>(found->second)] == voice ? found->second : -1;
}

void SdlAudioDevice::SetPaused(bool paused) {
    // A paused channel still counts as playing, so its voice is kept.
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

void SdlAudioDevice::StopVoice(int voice) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    voiceChannel_.erase(voice);
    channelVoice_[static_cast<size_t>(channel)] = 0;
}

void SdlAudioDevice::SetVoiceVolume(int voice, float volume) {
    if (const int channel = ChannelOf(voice); channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

bool SdlAudioDevice::IsVoicePlaying(int voice) const {
    const int channel = ChannelOf(voice);
    // A voice that ran out keeps its table entries until its channel is reused, so the mixer has
    // to be asked as well.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

bool InstallSdlAudio(Engine& engine, std::string* message) {
    std::string error;
    std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::Open(&error);
    if (!device) {
        const std::string line = "audio: " + error + "; the game runs silent";
        Log::Warning(line);
        if (message) *message = line;
        return false;
    }
    const std::string line = "audio: sound through the " + device->driverName() + " driver";
    Log::Info(line);
    if (message) *message = line;
    // Ownership passes to the engine's audio here, which is why the driver name is read first.
    engine.audio().SetDevice(std::move(device));
    return true;
}

}  // namespace engine
