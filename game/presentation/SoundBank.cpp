#include "game/presentation/SoundBank.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "platform/audio/Synth.h"

namespace synth = engine::synth;
using synth::Buffer;

namespace {

constexpr int kRate = SoundBank::kSampleRate;
constexpr float kEffectPeak = 0.8f;
constexpr float kMusicPeak = 0.45f;
// Effects start a few milliseconds in, so their attack rises from true silence
// even when it is meant to be sharp.
constexpr float kEffectLead = 0.003f;

std::size_t At(float seconds) {
    return synth::SampleCount(seconds, kRate);
}

Buffer Sine(float fromHz, float toHz, float seconds, float amplitude = 1.0f) {
    return synth::Tone({synth::Wave::Sine, fromHz, toHz, seconds, amplitude}, kRate);
}

// Attack, ring down, and a short fade so a cut-off tail never clicks.
Buffer Decaying(Buffer buffer, float attack, float decay) {
    synth::ApplyExpDecay(buffer, attack, decay, kRate);
    synth::FadeEdges(buffer, 0.0f, 0.005f, kRate);
    return buffer;
}

Buffer Shaped(Buffer buffer, const synth::Adsr& adsr) {
    synth::ApplyAdsr(buffer, adsr, kRate);
    return buffer;
}

struct Partial {
    float ratio;
    float gain;
    float decay;
};

// A struck tone: each partial rings down on its own, higher ones faster.
Buffer Struck(float hz, float seconds, float attack, std::initializer_list<Partial> partials) {
    Buffer out(At(seconds), 0.0f);
    for (const Partial& p : partials) {
        synth::MixInto(out, Decaying(Sine(hz * p.ratio, 0.0f, seconds), attack, p.decay), 0,
                       p.gain);
    }
    synth::FadeEdges(out, 0.0f, 0.02f, kRate);
    return out;
}

Buffer FilteredNoise(float seconds, uint32_t seed, float cutoffHz, float decay) {
    Buffer noise = synth::Noise(seconds, kRate, seed);
    synth::LowPass(noise, cutoffHz, kRate);
    return Decaying(std::move(noise), 0.0005f, decay);
}

// A heavy, soft landing: a falling low sine, a knock that small speakers can
// still carry, and a puff of dark noise.
Buffer Thud(float fromHz, float toHz, uint32_t seed) {
    Buffer out = Decaying(Sine(fromHz, toHz, 0.22f), 0.002f, 0.07f);
    synth::MixInto(out, Decaying(Sine(fromHz * 2.2f, toHz * 3.5f, 0.08f), 0.001f, 0.02f), 0, 0.45f);
    synth::MixInto(out, FilteredNoise(0.06f, seed, 900.0f, 0.012f), 0, 0.35f);
    return out;
}

// Air rushing past: noise whose brightness follows the sweep, with a faint
// tone gliding the same way so the direction is easy to hear.
Buffer Swoosh(float fromHz, float toHz, float seconds, const synth::Adsr& shape, uint32_t seed) {
    Buffer air = synth::Noise(seconds, kRate, seed);
    synth::SweptLowPass(air, fromHz, toHz, kRate);
    synth::SweptLowPass(air, fromHz, toHz, kRate);
    synth::HighPass(air, 150.0f, kRate);
    synth::NormalisePeak(air, 1.0f);
    auto toneHz = [](float cutoff) { return 200.0f * std::sqrt(cutoff / 400.0f); };
    synth::MixInto(air, Sine(toneHz(fromHz), toneHz(toHz), seconds), 0, 0.25f);
    return Shaped(std::move(air), shape);
}

engine::AudioClip Finish(const char* name, Buffer samples) {
    Buffer out(At(kEffectLead), 0.0f);
    synth::MixInto(out, samples, out.size());
    synth::RemoveDc(out);
    synth::FadeEdges(out, kEffectLead, 0.012f, kRate);
    synth::NormalisePeak(out, kEffectPeak);
    return {name, kRate, std::move(out)};
}

Buffer ButtonClick() {
    Buffer out = Decaying(Sine(3200.0f, 2100.0f, 0.06f), 0.0008f, 0.006f);
    synth::MixInto(out, Decaying(Sine(900.0f, 600.0f, 0.06f), 0.001f, 0.01f), 0, 0.35f);
    synth::MixInto(out, FilteredNoise(0.012f, 11, 6000.0f, 0.002f), 0, 0.3f);
    return out;
}

Buffer CarMerge() {
    Buffer out = Swoosh(300.0f, 3500.0f, 0.3f, {0.2f, 0.05f, 0.6f, 0.05f}, 21);
    Buffer thunk = Thud(170.0f, 55.0f, 22);
    synth::MixInto(thunk, Decaying(Sine(520.0f, 380.0f, 0.06f), 0.001f, 0.015f), 0, 0.3f);
    synth::MixInto(out, thunk, At(0.26f), 1.1f);
    return out;
}

Buffer ClockTick() {
    // Two inharmonic modes, as in a small block of hard wood.
    Buffer out = Decaying(Sine(880.0f, 860.0f, 0.08f), 0.0008f, 0.018f);
    synth::MixInto(out, Decaying(Sine(2030.0f, 0.0f, 0.05f), 0.0008f, 0.008f), 0, 0.5f);
    synth::MixInto(out, FilteredNoise(0.01f, 31, 2500.0f, 0.0015f), 0, 0.3f);
    return out;
}

Buffer NewMergeCar() {
    constexpr float kStep = 0.07f;
    const float notes[] = {84.0f, 88.0f, 91.0f, 96.0f, 100.0f};  // C6 E6 G6 C7 E7
    Buffer out;
    float start = 0.0f;
    for (float note : notes) {
        Buffer chime = Struck(synth::NoteHz(note), 0.5f, 0.003f,
                              {{1.0f, 1.0f, 0.16f}, {2.0f, 0.3f, 0.08f}, {3.0f, 0.1f, 0.05f}});
        synth::MixInto(out, chime, At(start), 0.6f);
        start += kStep;
    }
    // Twinkles scattered over the tail.
    synth::NoiseSource pick(41);
    for (int i = 0; i < 8; ++i) {
        float hz = 3500.0f + 2500.0f * (0.5f + 0.5f * pick.Next());
        float when = 0.12f + 0.25f * (0.5f + 0.5f * pick.Next()) + 0.03f * static_cast<float>(i);
        synth::MixInto(out, Decaying(Sine(hz, 0.0f, 0.08f), 0.002f, 0.02f), At(when), 0.12f);
    }
    return out;
}

Buffer NewCar() {
    const std::initializer_list<Partial> chime = {
        {1.0f, 1.0f, 0.22f}, {2.0f, 0.4f, 0.1f}, {3.0f, 0.15f, 0.06f}};
    Buffer out = Struck(synth::NoteHz(81.0f), 0.42f, 0.004f, chime);                     // A5
    synth::MixInto(out, Struck(synth::NoteHz(88.0f), 0.45f, 0.004f, chime), At(0.11f));  // E6
    return out;
}

Buffer EnterStation() {
    // Metal rings with inharmonic overtones; that is what makes it a coin, not a chime.
    Buffer out = Struck(2093.0f, 0.5f, 0.001f,
                        {{1.0f, 1.0f, 0.2f}, {2.76f, 0.35f, 0.07f}, {5.4f, 0.15f, 0.03f}});
    synth::MixInto(out, FilteredNoise(0.01f, 51, 8000.0f, 0.0015f), 0, 0.4f);
    return out;
}

Buffer CameraShift() {
    // Builds up and stops short, like something arriving.
    return Swoosh(400.0f, 5000.0f, 0.5f, {0.33f, 0.07f, 0.7f, 0.1f}, 61);
}

Buffer CameraBack() {
    // The mirror image: starts fast and settles.
    return Swoosh(5000.0f, 400.0f, 0.5f, {0.05f, 0.3f, 0.25f, 0.15f}, 71);
}

Buffer Pop(float fromHz, float toHz) {
    Buffer out = Decaying(Sine(fromHz, toHz, 0.09f), 0.001f, 0.022f);
    synth::MixInto(out, Decaying(Sine(180.0f, 140.0f, 0.05f), 0.001f, 0.012f), 0, 0.3f);
    return out;
}

Buffer TapTap() {
    // A pop, then a slightly higher one: "tap, tap".
    Buffer out = Pop(380.0f, 1000.0f);
    synth::MixInto(out, Pop(450.0f, 1200.0f), At(0.1f), 0.85f);
    return out;
}

Buffer Brass(float note, float seconds, const synth::Adsr& shape) {
    // Two slightly detuned saws through a filter that opens: a soft horn.
    float hz = synth::NoteHz(note);
    Buffer out = synth::Tone({synth::Wave::Saw, hz * 0.998f, 0.0f, seconds, 0.5f}, kRate);
    synth::MixInto(out,
                   synth::Tone({synth::Wave::Saw, hz * 1.002f, 0.0f, seconds, 0.5f,
                                synth::Sweep::Exponential, 0.3f},
                               kRate),
                   0);
    synth::SweptLowPass(out, 900.0f, 3200.0f, kRate);
    synth::LowPass(out, 4000.0f, kRate);
    return Shaped(std::move(out), shape);
}

Buffer StationUnlock() {
    const synth::Adsr pickup{0.01f, 0.04f, 0.7f, 0.03f};
    Buffer out = Brass(67.0f, 0.1f, pickup);                    // G4
    synth::MixInto(out, Brass(72.0f, 0.1f, pickup), At(0.1f));  // C5
    const synth::Adsr held{0.02f, 0.15f, 0.6f, 0.35f};
    for (float note : {72.0f, 76.0f, 79.0f, 84.0f}) {  // C major, open
        synth::MixInto(out, Brass(note, 0.9f, held), At(0.2f), 0.5f);
    }
    Buffer glint =
        Struck(synth::NoteHz(96.0f), 0.6f, 0.002f, {{1.0f, 1.0f, 0.18f}, {2.0f, 0.2f, 0.06f}});
    synth::MixInto(out, glint, At(0.2f), 0.35f);
    return out;
}

Buffer RoadUnlock() {
    Buffer out = Thud(140.0f, 50.0f, 101);
    synth::MixInto(out, Thud(165.0f, 60.0f, 102), At(0.2f));
    Buffer ding = Struck(synth::NoteHz(91.0f), 0.55f, 0.002f,  // G6
                         {{1.0f, 1.0f, 0.25f}, {2.0f, 0.35f, 0.1f}, {4.2f, 0.1f, 0.04f}});
    synth::MixInto(out, ding, At(0.42f), 0.7f);
    return out;
}

// The tune: I-V-vi-IV in C at 96 beats a minute, four bars, so the loop is ten seconds.
constexpr float kBeat = 60.0f / 96.0f;
constexpr int kBeats = 16;
// Every note sits a little after its beat so the loop opens from silence.
constexpr float kMusicLead = 0.015f;

struct Note {
    float beat;
    float midi;
    float beats;
};

std::size_t BeatSample(float beat) {
    return At(kMusicLead + beat * kBeat);
}

void AddBass(Buffer& loop) {
    const float roots[] = {48.0f, 43.0f, 45.0f, 41.0f};  // C3 G2 A2 F2
    // Root, a push on the off-beat, the fifth, and the octave.
    const Note pattern[] = {
        {0.0f, 0.0f, 1.4f}, {1.5f, 0.0f, 0.45f}, {2.0f, 7.0f, 0.9f}, {3.0f, 12.0f, 0.75f}};
    const synth::Adsr shape{0.015f, 0.15f, 0.6f, 0.08f};
    for (int bar = 0; bar < 4; ++bar) {
        for (const Note& n : pattern) {
            float hz = synth::NoteHz(roots[bar] + n.midi);
            Buffer note = synth::Tone({synth::Wave::Triangle, hz, 0.0f, n.beats * kBeat}, kRate);
            synth::MixInto(note, Sine(hz, 0.0f, n.beats * kBeat), 0, 0.6f);
            synth::LowPass(note, 900.0f, kRate);
            synth::MixIntoWrapped(loop, Shaped(std::move(note), shape),
                                  BeatSample(static_cast<float>(bar * 4) + n.beat), 0.32f);
        }
    }
}

void AddChords(Buffer& loop) {
    const float chords[4][3] = {{60.0f, 64.0f, 67.0f},   // C
                                {59.0f, 62.0f, 67.0f},   // G over B
                                {60.0f, 64.0f, 69.0f},   // Am
                                {60.0f, 65.0f, 69.0f}};  // F
    uint32_t seed = 1000;
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            // The last off-beat stays empty: the phrase breathes before it comes round.
            if (bar == 3 && beat == 3) continue;
            float at = static_cast<float>(bar * 4 + beat) + 0.5f;
            for (int string = 0; string < 3; ++string) {
                Buffer pluck =
                    synth::Pluck(synth::NoteHz(chords[bar][string]), 0.5f, kRate, ++seed, 0.995f);
                synth::LowPass(pluck, 3000.0f, kRate);
                synth::ApplyExpDecay(pluck, 0.003f, 0.16f, kRate);
                synth::FadeEdges(pluck, 0.0f, 0.05f, kRate);
                // A quick strum, low string first.
                std::size_t strum = At(0.008f * static_cast<float>(string));
                synth::MixIntoWrapped(loop, pluck, BeatSample(at) + strum, 0.22f);
            }
        }
    }
}

void AddMelody(Buffer& loop) {
    const Note tune[] = {
        {0.0f, 76.0f, 1.0f},  {1.0f, 79.0f, 0.5f},  {1.5f, 81.0f, 0.5f},  {2.0f, 79.0f, 1.0f},
        {3.0f, 76.0f, 1.0f},  {4.0f, 74.0f, 1.5f},  {5.5f, 76.0f, 0.5f},  {6.0f, 74.0f, 0.5f},
        {6.5f, 71.0f, 0.5f},  {7.0f, 67.0f, 1.0f},  {8.0f, 72.0f, 1.0f},  {9.0f, 76.0f, 0.5f},
        {9.5f, 81.0f, 0.5f},  {10.0f, 79.0f, 1.0f}, {11.0f, 76.0f, 0.5f}, {11.5f, 74.0f, 0.5f},
        {12.0f, 72.0f, 1.0f}, {13.0f, 69.0f, 0.5f}, {13.5f, 72.0f, 0.5f}, {14.0f, 77.0f, 1.0f},
        {15.0f, 74.0f, 0.5f},
    };
    const synth::Adsr shape{0.01f, 0.2f, 0.45f, 0.1f};
    for (const Note& n : tune) {
        float hz = synth::NoteHz(n.midi);
        float seconds = n.beats * kBeat;
        // A soft mallet: mostly fundamental, a touch of the octave and twelfth.
        Buffer note = Sine(hz, 0.0f, seconds);
        synth::MixInto(note, Sine(hz * 2.0f, 0.0f, seconds), 0, 0.25f);
        synth::MixInto(note, Sine(hz * 3.0f, 0.0f, seconds), 0, 0.08f);
        synth::MixIntoWrapped(loop, Shaped(std::move(note), shape), BeatSample(n.beat), 0.3f);
    }
}

void AddShaker(Buffer& loop) {
    for (int eighth = 0; eighth < kBeats * 2; ++eighth) {
        Buffer hit = synth::Noise(0.06f, kRate, 5000 + static_cast<uint32_t>(eighth));
        synth::HighPass(hit, 6000.0f, kRate);
        synth::ApplyExpDecay(hit, 0.002f, eighth % 2 == 0 ? 0.012f : 0.02f, kRate);
        synth::FadeEdges(hit, 0.0f, 0.01f, kRate);
        synth::MixIntoWrapped(loop, hit, BeatSample(0.5f * static_cast<float>(eighth)), 0.06f);
    }
}

}  // namespace

engine::AudioClip SoundBank::MakeMusicLoop() {
    // Notes are mixed round a ring, so anything ringing past the end lands at
    // the start and the loop has no seam.
    Buffer loop(At(kBeats * kBeat), 0.0f);
    AddBass(loop);
    AddChords(loop);
    AddMelody(loop);
    AddShaker(loop);
    synth::SoftClip(loop, 1.2f);
    synth::RemoveDc(loop);
    synth::NormalisePeak(loop, kMusicPeak);
    return {"BGMusic", kRate, std::move(loop)};
}

engine::AudioClip SoundBank::MakeEffect(SFX sfx) {
    switch (sfx) {
        case SFX::ButtonClick:
            return Finish(SFXName(sfx), ButtonClick());
        case SFX::CarMerge:
            return Finish(SFXName(sfx), CarMerge());
        case SFX::ClockTick:
            return Finish(SFXName(sfx), ClockTick());
        case SFX::NewMergeCar:
            return Finish(SFXName(sfx), NewMergeCar());
        case SFX::NewCar:
            return Finish(SFXName(sfx), NewCar());
        case SFX::EnterStation:
            return Finish(SFXName(sfx), EnterStation());
        case SFX::CameraShift:
            return Finish(SFXName(sfx), CameraShift());
        case SFX::CameraBack:
            return Finish(SFXName(sfx), CameraBack());
        case SFX::TapTap:
            return Finish(SFXName(sfx), TapTap());
        case SFX::StationUnlock:
            return Finish(SFXName(sfx), StationUnlock());
        case SFX::RoadUnlock:
            return Finish(SFXName(sfx), RoadUnlock());
    }
    return {"", kRate, {}};
}

std::array<engine::AudioClip, kSFXCount> SoundBank::MakeAllEffects() {
    std::array<engine::AudioClip, kSFXCount> clips;
    for (int i = 0; i < kSFXCount; ++i) clips[i] = MakeEffect(static_cast<SFX>(i));
    return clips;
}

SoundBank::Clips SoundBank::MakeAll() {
    return {MakeMusicLoop(), MakeAllEffects()};
}

std::shared_future<std::shared_ptr<const SoundBank::Clips>> SoundBank::MakeAllInBackground() {
    auto make = [] { return std::make_shared<const Clips>(MakeAll()); };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // The browser build has no threads, and with exceptions off a failed thread start
    // aborts rather than throws: the sounds are made when first asked for.
    return std::async(std::launch::deferred, make).share();
#else
    try {
        return std::async(std::launch::async, make).share();
    } catch (const std::system_error&) {
        // No thread to spare: made when first asked for, as before.
        return std::async(std::launch::deferred, make).share();
    }
#endif
}

SoundBank::Clips SoundBank::Silent() {
    Clips clips;
    clips.music = {"BGMusic", kRate, {}};
    for (int i = 0; i < kSFXCount; ++i)
        clips.effects[i] = {SFXName(static_cast<SFX>(i)), kRate, {}};
    return clips;
}
