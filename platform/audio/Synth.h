#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

// A small toolkit for making sounds in code: oscillators, envelopes, filters and
// mixing on plain mono float buffers. Everything is deterministic: the same
// arguments (and noise seed) always give the same samples.
namespace engine::synth {

using Buffer = std::vector<float>;

inline constexpr float kPi = 3.14159265358979f;

enum class Wave { Sine, Square, Triangle, Saw };
enum class Sweep { Linear, Exponential };

// Samples needed for a duration, never negative.
std::size_t SampleCount(float seconds, int sampleRate);
// Equal-tempered pitch of a MIDI note number (69 is A4 = 440 Hz).
float NoteHz(float midiNote);
// The value of a waveform at a phase in cycles; only the fraction matters.
float WaveAt(Wave wave, double phase);
// Where a sweep from `from` to `to` is after `fraction` (0..1) of its run.
// Exponential sweeps move evenly in pitch and fall back to linear for non-positive ends.
float SweepAt(float from, float to, float fraction, Sweep sweep);

// Seeded white noise in [-1, 1): a tiny xorshift generator, so the sound is the
// same on every platform and standard library.
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed);
    float Next();

private:
    uint32_t state_;
};

struct ToneSettings {
    Wave wave = Wave::Sine;
    float startHz = 440.0f;
    float endHz = 0.0f;  // 0 holds startHz
    float seconds = 0.1f;
    float amplitude = 1.0f;
    Sweep sweep = Sweep::Exponential;
    float phase = 0.0f;  // starting phase in cycles
};

// A tone whose pitch glides from startHz to endHz over its length.
Buffer Tone(const ToneSettings& tone, int sampleRate);
Buffer Noise(float seconds, int sampleRate, uint32_t seed, float amplitude = 1.0f);
// A plucked string (Karplus-Strong): a seeded noise burst fed through a damped
// delay line. `damping` in (0, 1]: lower rings shorter and darker.
Buffer Pluck(float hz, float seconds, int sampleRate, uint32_t seed, float damping = 0.996f);

struct Adsr {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;  // level, 0..1
    float release = 0.05f;
};

// Shapes the buffer with an ADSR; the note is released so it ends at the last sample.
void ApplyAdsr(Buffer& buffer, const Adsr& adsr, int sampleRate);
// Linear attack then exponential decay with time constant `decaySeconds`.
void ApplyExpDecay(Buffer& buffer, float attackSeconds, float decaySeconds, int sampleRate);
// Raised-cosine fades at both ends so a clip starts and stops without a click.
void FadeEdges(Buffer& buffer, float inSeconds, float outSeconds, int sampleRate);

// One-pole filters. The swept low-pass moves its cutoff over the buffer's length.
void LowPass(Buffer& buffer, float cutoffHz, int sampleRate);
void SweptLowPass(Buffer& buffer, float startHz, float endHz, int sampleRate,
                  Sweep sweep = Sweep::Exponential);
void HighPass(Buffer& buffer, float cutoffHz, int sampleRate);

// Adds `source * gain` into `target` starting at `offset`, growing `target` as needed.
void MixInto(Buffer& target, const Buffer& source, std::size_t offset, float gain = 1.0f);
// Same, but whatever runs past the end wraps to the start: for loops whose
// tails must ring into the next pass. Does nothing on an empty target.
void MixIntoWrapped(Buffer& target, const Buffer& source, std::size_t offset, float gain = 1.0f);

void Scale(Buffer& buffer, float gain);
float Peak(const Buffer& buffer);
float Mean(const Buffer& buffer);
void RemoveDc(Buffer& buffer);
// Scales so the loudest sample is `peak`; silence stays silence.
void NormalisePeak(Buffer& buffer, float peak);
// tanh saturation, scaled so full scale still maps to full scale.
void SoftClip(Buffer& buffer, float drive);

// 16-bit PCM mono WAV; samples outside -1..1 are clamped.
bool WriteWav(const AudioClip& clip, const std::filesystem::path& path, std::string* error);

}  // namespace engine::synth
