/*
 * Builds sounds as float buffers and writes them out as WAV files. Tone, Noise and Pluck create a
 * buffer, the envelopes and filters then reshape it in place, and the mixing functions add one
 * buffer into another. No state is shared between calls: each filter starts from silence and each
 * generator from its own seed. Durations go through SampleCount, so the same sample rate must be
 * passed at every stage or lengths and cutoffs will not match.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/core/Log.h"

namespace engine::synth {

namespace {

float Fraction(std::size_t index, std::size_t count) {
    if (count < 2) return 0.0f;
    return static_cast<float>(index) / static_cast<float>(count - 1);
}

float OnePoleCoefficient(float cutoffHz, int sampleRate) {
    if (sampleRate <= 0) return 1.0f;
    // The upper bound keeps the cutoff just below half the sample rate. The coefficient is the
    // share of the gap to the input closed per sample; the 1 returned for a bad rate makes a
    // low-pass copy its input.
    float cutoff = std::clamp(cutoffHz, 1.0f, 0.49f * static_cast<float>(sampleRate));
    return 1.0f - std::exp(-2.0f * kPi * cutoff / static_cast<float>(sampleRate));
}

// Linear interpolation into already written output, for a fractional delay.
float ReadBack(const Buffer& buffer, double position) {
    // The caller must keep position at 0 or above and whole + 1 inside the buffer, as nothing is
    // checked here. Position 2.5 gives the midpoint of samples 2 and 3.
    auto whole = static_cast<std::size_t>(position);
    auto part = static_cast<float>(position - static_cast<double>(whole));
    return buffer[whole] + part * (buffer[whole + 1] - buffer[whole]);
}

// The lowest byte goes first whatever the machine's own byte order: 0x1234 in two bytes is written
// as 34 12.
void PutLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

bool Fail(std::string* error, const std::string& message) {
    Log::Error(message);
    if (error != nullptr) *error = message;
    return false;
}

}  // namespace

std::size_t SampleCount(float seconds, int sampleRate) {
    // Written as a negated comparison so that a NaN duration also gives 0. Otherwise the count is
    // rounded: 0.1 s at 44100 Hz is 4410 samples.
    if (!(seconds > 0.0f) || sampleRate <= 0) return 0;
    return static_cast<std::size_t>(std::lround(seconds * static_cast<float>(sampleRate)));
}

float NoteHz(float midiNote) {
    // Twelve notes double the frequency, so note 81 is 880 Hz.
    return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f);
}

float WaveAt(Wave wave, double phase) {
    // Using floor keeps negative phases right too: -0.25 becomes 0.75.
    auto f = static_cast<float>(phase - std::floor(phase));
    switch (wave) {
        case Wave::Sine:
            return std::sin(2.0f * kPi * f);
        case Wave::Square:
            return f < 0.5f ? 1.0f : -1.0f;
        case Wave::Triangle:
            // Starts at zero rising, like the sine, so tones begin without a step.
            if (f < 0.25f) return 4.0f * f;
            if (f < 0.75f) return 2.0f - 4.0f * f;
            return 4.0f * f - 4.0f;
        case Wave::Saw: {
            // The half-cycle shift starts the saw at zero and moves its jump from 1 to -1 to the
            // middle of the cycle.
            float shifted = f + 0.5f;
            if (shifted >= 1.0f) shifted -= 1.0f;
            return 2.0f * shifted - 1.0f;
        }
    }
    return 0.0f;
}

float SweepAt(float from, float to, float fraction, Sweep sweep) {
    float t = std::clamp(fraction, 0.0f, 1.0f);
    // Halfway from 100 to 400 Hz this gives 200, one octave from each end, where the linear form
    // gives 250. A zero or negative end has no usable ratio.
    if (sweep == Sweep::Exponential && from > 0.0f && to > 0.0f) {
        return from * std::pow(to / from, t);
    }
    return from + (to - from) * t;
}

// Xorshift maps 0 to 0 for good, so a zero seed is replaced by a fixed nonzero one.
NoiseSource::NoiseSource(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}

float NoiseSource::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Top 24 bits give an exact float in [0, 1).
    float unit = static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
    return 2.0f * unit - 1.0f;
}

Buffer Tone(const ToneSettings& tone, int sampleRate) {
    std::size_t count = SampleCount(tone.seconds, sampleRate);
    Buffer out(count);
    if (count == 0) return out;
    float endHz = tone.endHz > 0.0f ? tone.endHz : tone.startHz;
    bool exponential = tone.sweep == Sweep::Exponential && tone.startHz > 0.0f && endHz > 0.0f;
    // The glide is stepped per sample rather than recomputed, which keeps long tones cheap.
    double hz = tone.startHz;
    double ratio = 1.0;
    double step = 0.0;
    if (count > 1) {
        if (exponential) {
            // The root is taken over count - 1 steps so the last sample is played at endHz: 200 to
            // 800 Hz in 3 samples gives a ratio of 2, hence 200, 400, 800. With one sample there
            // is no step, and the guard avoids dividing by zero.
            ratio = std::pow(static_cast<double>(endHz) / tone.startHz,
                             1.0 / static_cast<double>(count - 1));
        } else {
            step = (static_cast<double>(endHz) - tone.startHz) / static_cast<double>(count - 1);
        }
    }
    double phase = tone.phase;
    double perSample = 1.0 / sampleRate;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = tone.amplitude * WaveAt(tone.wave, phase);
        // Phase is accumulated from the current pitch; computing it as time times hz would bend a
        // glide wrongly. Wrapping it keeps precision over long tones.
        phase += hz * perSample;
        if (phase >= 1.0) phase -= std::floor(phase);
        hz = exponential ? hz * ratio : hz + step;
    }
    return out;
}

Buffer Noise(float seconds, int sampleRate, uint32_t seed, float amplitude) {
    Buffer out(SampleCount(seconds, sampleRate));
    NoiseSource noise(seed);
    for (float& sample : out) sample = amplitude * noise.Next();
    return out;
}

Buffer Pluck(float hz, float seconds, int sampleRate, uint32_t seed, float damping) {
    std::size_t count = SampleCount(seconds, sampleRate);
    Buffer out(count);
    if (count == 0 || !(hz > 0.0f)) return out;
    // The two-point average adds half a sample of delay; the rest is read fractionally
    // so the pitch is right even where the period is not a whole number of samples.
    double loop = static_cast<double>(sampleRate) / hz;
    // At 44100 Hz a 441 Hz string has a period of 100 samples, so the delay is 99.5; averaging the
    // reads at 99.5 and 100.5 back centres on 100. The minimum of 1 keeps reads from going past
    // samples already written.
    double delay = std::max(1.0, loop - 0.5);
    // The two extra samples keep the first reads inside the buffer: with a delay of 99.5 the burst
    // is 102 long, and sample 102 reads at 2.5 and 1.5.
    std::size_t burst = std::min(count, static_cast<std::size_t>(std::ceil(delay)) + 2);
    NoiseSource noise(seed);
    float sum = 0.0f;
    for (std::size_t i = 0; i < burst; ++i) {
        out[i] = noise.Next();
        sum += out[i];
    }
    // A burst with an offset would ring on as DC.
    float mean = sum / static_cast<float>(burst);
    for (std::size_t i = 0; i < burst; ++i) out[i] -= mean;
    // The 0.5 turns the sum of two reads into their average; damping is then the loss on each trip
    // round the loop. Clamping it to 1 stops the string from growing louder.
    float gain = std::clamp(damping, 0.0f, 1.0f) * 0.5f;
    for (std::size_t i = burst; i < count; ++i) {
        double back = static_cast<double>(i) - delay;
        out[i] = gain * (ReadBack(out, back) + ReadBack(out, back - 1.0));
    }
    // What offset the loop still carries dies with the string; block it outright.
    HighPass(out, 20.0f, sampleRate);
    return out;
}

void ApplyAdsr(Buffer& buffer, const Adsr& adsr, int sampleRate) {
    std::size_t count = buffer.size();
    if (count == 0) return;
    auto attack = static_cast<float>(SampleCount(adsr.attack, sampleRate));
    auto decay = static_cast<float>(SampleCount(adsr.decay, sampleRate));
    float sustain = std::clamp(adsr.sustain, 0.0f, 1.0f);
    // The level as if the note were never released. An attack or decay of zero samples skips its
    // branch, so neither division can be by zero.
    auto held = [&](std::size_t i) {
        auto t = static_cast<float>(i);
        if (t < attack) return t / attack;
        if (t < attack + decay) return 1.0f - (1.0f - sustain) * (t - attack) / decay;
        return sustain;
    };
    // The release is cut to fit and counted back from the last sample, which ends at 0: with 100
    // samples and a release of 20 it starts at sample 79.
    std::size_t release = std::min(count - 1, SampleCount(adsr.release, sampleRate));
    std::size_t releaseStart = count - 1 - release;
    // Starting from the level reached so far avoids a jump when a short note is released during
    // its attack or decay.
    float releaseLevel = held(releaseStart);
    for (std::size_t i = 0; i < count; ++i) {
        float level = held(i);
        if (i >= releaseStart && release > 0) {
            level = releaseLevel * static_cast<float>(count - 1 - i) / static_cast<float>(release);
        }
        buffer[i] *= level;
    }
}

void ApplyExpDecay(Buffer& buffer, float attackSeconds, float decaySeconds, int sampleRate) {
    if (buffer.empty() || sampleRate <= 0) return;
    std::size_t attack = SampleCount(attackSeconds, sampleRate);
    // Multiplying by this per sample brings the level to 1/e, about 0.37, after decaySeconds. A
    // decay of zero or less leaves one sample at full level after the attack, then silence.
    float factor = decaySeconds > 0.0f
                       ? std::exp(-1.0f / (decaySeconds * static_cast<float>(sampleRate)))
                       : 0.0f;
    float level = 1.0f;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (i < attack) {
            buffer[i] *= static_cast<float>(i) / static_cast<float>(attack);
            continue;
        }
        buffer[i] *= level;
        level *= factor;
    }
}

void FadeEdges(Buffer& buffer, float inSeconds, float outSeconds, int sampleRate) {
    // Each fade gets at most half the buffer, so the two cannot overlap on short clips.
    std::size_t half = buffer.size() / 2;
    std::size_t in = std::min(half, SampleCount(inSeconds, sampleRate));
    std::size_t out = std::min(half, SampleCount(outSeconds, sampleRate));
    for (std::size_t i = 0; i < in; ++i) {
        buffer[i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(in));
    }
    for (std::size_t j = 0; j < out; ++j) {
        // Counted from the end, so j = 0 silences the very last sample.
        buffer[buffer.size() - 1 - j] *=
            0.5f - 0.5f * std::cos(kPi * static_cast<float>(j) / static_cast<float>(out));
    }
}

void LowPass(Buffer& buffer, float cutoffHz, int sampleRate) {
    float a = OnePoleCoefficient(cutoffHz, sampleRate);
    float y = 0.0f;
    for (float& sample : buffer) {
        y += a * (sample - y);
        sample = y;
    }
}

void SweptLowPass(Buffer& buffer, float startHz, float endHz, int sampleRate, Sweep sweep) {
    float y = 0.0f;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // The coefficient is recomputed for every sample while y carries on, so the cutoff moves
        // without a break in the output.
        float cutoff = SweepAt(startHz, endHz, Fraction(i, buffer.size()), sweep);
        y += OnePoleCoefficient(cutoff, sampleRate) * (buffer[i] - y);
        buffer[i] = y;
    }
}

void HighPass(Buffer& buffer, float cutoffHz, int sampleRate) {
    if (sampleRate <= 0 || !(cutoffHz > 0.0f)) return;
    // The RC form: unlike "input minus low-pass" it passes the top of the band untouched.
    float rc = 1.0f / (2.0f * kPi * cutoffHz);
    float alpha = rc / (rc + 1.0f / static_cast<float>(sampleRate));
    float previousIn = 0.0f;
    float y = 0.0f;
    for (float& sample : buffer) {
        // Only changes in the input add to y, while alpha below 1 makes it die away, so a constant
        // offset fades to zero. The input is saved before being overwritten because the filter
        // works in place.
        y = alpha * (y + sample - previousIn);
        previousIn = sample;
        sample = y;
    }
}

void MixInto(Buffer& target, const Buffer& source, std::size_t offset, float gain) {
    if (target.size() < offset + source.size()) target.resize(offset + source.size(), 0.0f);
    for (std::size_t i = 0; i < source.size(); ++i) target[offset + i] += gain * source[i];
}

void MixIntoWrapped(Buffer& target, const Buffer& source, std::size_t offset, float gain) {
    if (target.empty()) return;
    // An offset beyond the end wraps first: 250 in a target of 100 starts at 50. A source longer
    // than the target goes round more than once and piles up on itself.
    std::size_t at = offset % target.size();
    for (float sample : source) {
        target[at] += gain * sample;
        if (++at == target.size()) at = 0;
    }
}

void Scale(Buffer& buffer, float gain) {
    for (float& sample : buffer) sample *= gain;
}

float Peak(const Buffer& buffer) {
    float peak = 0.0f;
    for (float sample : buffer) peak = std::max(peak, std::abs(sample));
    return peak;
}

float Mean(const Buffer& buffer) {
    if (buffer.empty()) return 0.0f;
    // Summed in double so that small samples are not lost against a large running total in long
    // buffers.
    double sum = 0.0;
    for (float sample : buffer) sum += sample;
    return static_cast<float>(sum / static_cast<double>(buffer.size()));
}

void RemoveDc(Buffer& buffer) {
    float mean = Mean(buffer);
    for (float& sample : buffer) sample -= mean;
}

void NormalisePeak(Buffer& buffer, float peak) {
    float current = Peak(buffer);
    // Returning here avoids dividing by a zero peak.
    if (current <= 0.0f) return;
    Scale(buffer, peak / current);
}

void SoftClip(Buffer& buffer, float drive) {
    if (!(drive > 0.0f)) return;
    // With a drive of 2, an input of 1 stays at 1 while 0.5 rises to about 0.79, so quiet parts
    // gain more than loud ones.
    float norm = 1.0f / std::tanh(drive);
    for (float& sample : buffer) sample = norm * std::tanh(drive * sample);
}

bool WriteWav(const AudioClip& clip, const std::filesystem::path& path, std::string* error) {
    if (clip.sampleRate <= 0) {
        return Fail(error, "cannot write " + path.string() + ": bad sample rate " +
                               std::to_string(clip.sampleRate));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(error, "cannot open " + path.string() + " for writing");

    constexpr uint32_t kBytesPerSample = 2;
    auto dataBytes = static_cast<uint32_t>(clip.samples.size() * kBytesPerSample);
    auto rate = static_cast<uint32_t>(clip.sampleRate);
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of format chunk and 8 of data
    // header make 36. With 100 samples, dataBytes is 200 and this field is 236.
    PutLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLittleEndian(out, 16, 4);  // format chunk size
    PutLittleEndian(out, 1, 2);   // PCM
    PutLittleEndian(out, 1, 2);   // mono
    PutLittleEndian(out, rate, 4);
    // Bytes per second, 88200 at 44100 Hz, followed by the bytes in one sample frame.
    PutLittleEndian(out, rate * kBytesPerSample, 4);
    PutLittleEndian(out, kBytesPerSample, 2);
    PutLittleEndian(out, 16, 2);  // bits per sample
    out.write("data", 4);
    PutLittleEndian(out, dataBytes, 4);
    for (float sample : clip.samples) {
        // NaN must be replaced before the clamp, which would pass it on to lround. Scaling by
        // 32767 keeps both ends within 16 bits, so -1 becomes -32767.
        float clamped = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
        auto value = static_cast<int16_t>(std::lround(clamped * 32767.0f));
        PutLittleEndian(out, static_cast<uint16_t>(value), 2);
    }
    // Flushing first brings out errors on buffered data, such as a full disk, before the stream is
    // checked.
    out.flush();
    if (!out) return Fail(error, "failed writing " + path.string());
    return true;
}

}  // namespace engine::synth
