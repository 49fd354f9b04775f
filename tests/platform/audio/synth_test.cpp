/*
 * Tests the sound generators by measuring what they produce instead of comparing stored samples:
 * zero crossings and autocorrelation give the pitch, Peak and Mean give level and offset.
 * Envelopes, filters, mixing and level tools then run on small buffers whose results can be worked
 * out by hand. The WAV tests write clips into a temporary folder and read the bytes back to check
 * header fields and sample values.
 */
#include "platform/audio/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

namespace synth = engine::synth;
using synth::Buffer;

namespace {

constexpr int kRate = 44100;

// Counts one crossing per cycle, so over one second the count is the pitch in Hz. The rise at the
// very start of a tone that begins at zero has no negative sample before it and is missed: a 100
// Hz sine gives 99.
int RisingZeroCrossings(const Buffer& b, std::size_t from, std::size_t to) {
    int count = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (b[i - 1] < 0.0f && b[i] >= 0.0f) ++count;
    }
    return count;
}

// The lag (in samples, refined between neighbours) where the signal best matches itself.
double PeriodByAutocorrelation(const Buffer& b, std::size_t minLag, std::size_t maxLag) {
    // The overlap shrinks as the lag grows, which slightly favours shorter lags. Products are
    // summed in double to limit rounding over thousands of samples.
    auto corr = [&](std::size_t lag) {
        double sum = 0.0;
        for (std::size_t i = 0; i + lag < b.size(); ++i) sum += b[i] * b[i + lag];
        return sum;
    };
    std::size_t best = minLag;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        if (corr(lag) > corr(best)) best = lag;
    }
    // Fits a parabola through the best lag and its two neighbours and returns its top. With l = 8,
    // c = 10 and r = 9 the shift is 0.5 * (-1) / (-3), about 0.17 towards the larger neighbour.
    // minLag must be at least 1, or best - 1 could wrap round.
    double l = corr(best - 1), c = corr(best), r = corr(best + 1);
    return static_cast<double>(best) + 0.5 * (l - r) / (l - 2.0 * c + r);
}

struct WaveCase {
    const char* name;
    synth::Wave wave;
    bool startsAtZero;  // a square has nowhere else to start
};

class WaveTest : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveTest, ToneHasItsPitchFullScaleAndNoOffset) {
    // A zero end pitch keeps the tone at 100 Hz. It lasts one second, hence kRate samples, at a
    // level of 0.5.
    Buffer tone = synth::Tone({GetParam().wave, 100.0f, 0.0f, 1.0f, 0.5f}, kRate);
    ASSERT_EQ(tone.size(), static_cast<std::size_t>(kRate));
    EXPECT_NEAR(RisingZeroCrossings(tone, 0, tone.size()), 100, 1);
    EXPECT_NEAR(synth::Peak(tone), 0.5f, 0.01f);
    EXPECT_NEAR(synth::Mean(tone), 0.0f, 0.01f);
    // The smooth waves start from zero so a tone never begins on a step.
    if (GetParam().startsAtZero) {
        EXPECT_NEAR(tone[0], 0.0f, 1e-6f);
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Waves, WaveTest,
                         testing::Values(WaveCase{"Sine", synth::Wave::Sine, true},
                                         WaveCase{"Square", synth::Wave::Square, false},
                                         WaveCase{"Triangle", synth::Wave::Triangle, true},
                                         WaveCase{"Saw", synth::Wave::Saw, true}),
                         [](const testing::TestParamInfo<WaveCase>& test) {
                             return std::string(test.param.name);
                         });

TEST(SynthTest, SweepsGlideWithTheRightShape) {
    // 200 Hz to 800 Hz in one second; the mean pitch over a window is known in closed form.
    auto meanHz = [](synth::Sweep sweep, double from, double to) {
        // A linear glide averages to its pitch at the middle of the window: from 0.45 to 0.55 that
        // is 200 + 600 * 0.5 = 500 Hz.
        if (sweep == synth::Sweep::Linear) return 200.0 + 600.0 * (from + to) / 2.0;
        // The integral of 200 * 4^t over the window, divided by its width. From 0.45 to 0.55 it
        // gives about 400 Hz, well apart from the linear 500, so a mixed-up shape fails.
        return 200.0 * (std::pow(4.0, to) - std::pow(4.0, from)) / ((to - from) * std::log(4.0));
    };
    for (synth::Sweep sweep : {synth::Sweep::Linear, synth::Sweep::Exponential}) {
        Buffer tone = synth::Tone({synth::Wave::Sine, 200.0f, 800.0f, 1.0f, 1.0f, sweep}, kRate);
        for (double from : {0.0, 0.45, 0.9}) {
            auto a = static_cast<std::size_t>(from * kRate);
            auto b = static_cast<std::size_t>((from + 0.1) * kRate);
            // Each window is a tenth of a second, so the count times ten is Hz. One crossing more
            // or less shifts the result by 10 Hz, which the tolerance of 12 has to cover.
            EXPECT_NEAR(RisingZeroCrossings(tone, a, b) * 10.0, meanHz(sweep, from, from + 0.1),
                        12.0)
                << (sweep == synth::Sweep::Linear ? "linear" : "exponential") << " at " << from;
        }
    }
}

TEST(SynthTest, PluckRingsAtItsPitchEvenBetweenWholeSamplePeriods) {
    // 1 kHz is a period of 44.1 samples: a whole-sample delay line would be some 10 Hz off.
    Buffer pluck = synth::Pluck(1000.0f, 0.5f, kRate, 7, 0.996f);
    // The range brackets 44.1 but stops short of 88.2, where the signal would match itself two
    // periods on. The 2 Hz tolerance allows an error of about 0.09 samples, hence the refined lag.
    double period = PeriodByAutocorrelation(pluck, 35, 55);
    EXPECT_NEAR(kRate / period, 1000.0, 2.0);
    EXPECT_NEAR(synth::Mean(pluck), 0.0f, 0.005f);
    // It dies away.
    std::size_t tenth = pluck.size() / 10;
    EXPECT_LT(synth::Peak(Buffer(pluck.end() - tenth, pluck.end())),
              0.5f * synth::Peak(Buffer(pluck.begin(), pluck.begin() + tenth)));
}

TEST(SynthTest, NoiseRepeatsPerSeedAndStaysInRange) {
    Buffer a = synth::Noise(0.1f, kRate, 42);
    // Buffers compare sample by sample, so the same seed must give exactly the same noise.
    EXPECT_EQ(a, synth::Noise(0.1f, kRate, 42));
    EXPECT_NE(a, synth::Noise(0.1f, kRate, 43));
    EXPECT_LT(synth::Peak(a), 1.0001f);
    EXPECT_GT(synth::Peak(a), 0.9f);
    EXPECT_NEAR(synth::Mean(a), 0.0f, 0.03f);
    // Seed 0 must not lock the generator at zero.
    EXPECT_GT(synth::Peak(synth::Noise(0.01f, kRate, 0)), 0.5f);
}

TEST(SynthTest, AdsrRisesHoldsAndEndsAtSilence) {
    // Shaping a buffer of ones leaves the envelope itself in it. The settings are attack, decay,
    // sustain level and release, so the level holds at 0.5 from 0.2 to 0.8 seconds and then falls
    // to zero.
    Buffer ones(kRate, 1.0f);
    synth::ApplyAdsr(ones, {0.1f, 0.1f, 0.5f, 0.2f}, kRate);
    EXPECT_NEAR(ones[kRate / 20], 0.5f, 0.01f);           // half-way up the attack
    EXPECT_NEAR(ones[kRate / 10], 1.0f, 0.01f);           // top
    EXPECT_NEAR(ones[kRate / 2], 0.5f, 0.01f);            // sustain
    EXPECT_NEAR(ones[kRate - kRate / 10], 0.25f, 0.01f);  // half-way down the release
    EXPECT_EQ(ones.back(), 0.0f);

    // A note shorter than its release fades from wherever the attack got to.
    Buffer blip(100, 1.0f);
    synth::ApplyAdsr(blip, {0.1f, 0.1f, 0.5f, 0.2f}, kRate);
    EXPECT_EQ(blip.front(), 0.0f);
    EXPECT_EQ(blip.back(), 0.0f);
    // The attack needs 4410 samples to reach 1, so 100 samples get no higher than about 0.023.
    EXPECT_LT(synth::Peak(blip), 0.05f);
}

TEST(SynthTest, FiltersPassTheirSideOfTheCutoff) {
    auto after = [](float hz, auto filter) {
        Buffer tone = synth::Tone({synth::Wave::Sine, hz, 0.0f, 0.2f}, kRate);
        filter(tone);
        // Only the second half is measured, once the filter has settled; the start of the tone
        // would otherwise add its own transient to the peak. The tones lie a factor of ten to
        // either side of the cutoff.
        return synth::Peak(Buffer(tone.begin() + tone.size() / 2, tone.end()));
    };
    auto low = [](Buffer& b) { synth::LowPass(b, 1000.0f, kRate); };
    auto high = [](Buffer& b) { synth::HighPass(b, 1000.0f, kRate); };
    EXPECT_GT(after(100.0f, low), 0.9f);
    EXPECT_LT(after(10000.0f, low), 0.15f);
    EXPECT_LT(after(100.0f, high), 0.15f);
    EXPECT_GT(after(10000.0f, high), 0.9f);
    // A swept low-pass is dark where its cutoff is low and open where it is high.
    Buffer noise = synth::Noise(1.0f, kRate, 3);
    synth::SweptLowPass(noise, 200.0f, 8000.0f, kRate);
    std::size_t tenth = noise.size() / 10;
    // Compares 0.05 to 0.1 seconds, where the cutoff is still low, with the last tenth of a
    // second.
    EXPECT_LT(synth::Peak(Buffer(noise.begin() + tenth / 2, noise.begin() + tenth)),
              0.5f * synth::Peak(Buffer(noise.end() - tenth, noise.end())));
}

TEST(SynthTest, MixingAddsAtTheOffsetAndWrapsOnlyWhenAsked) {
    Buffer grown = {1.0f, 1.0f};
    // Starting at index 1 with a gain of 2, the first sample lands on the old 1 (1 + 2 = 3), and
    // the buffer grows by two to hold 4 and 6.
    synth::MixInto(grown, {1.0f, 2.0f, 3.0f}, 1, 2.0f);
    EXPECT_EQ(grown, (Buffer{1.0f, 3.0f, 4.0f, 6.0f}));

    Buffer ring(4, 0.0f);
    // Offset 6 in a ring of 4 starts at index 2, so 1 and 2 fill the end and 3 wraps to index 0.
    synth::MixIntoWrapped(ring, {1.0f, 2.0f, 3.0f}, 6);
    EXPECT_EQ(ring, (Buffer{3.0f, 0.0f, 1.0f, 2.0f}));
    Buffer empty;
    // An empty ring has no length to wrap by, so the call must leave it alone instead of taking a
    // remainder by zero.
    synth::MixIntoWrapped(empty, {1.0f}, 0);
    EXPECT_TRUE(empty.empty());
}

TEST(SynthTest, LevelToolsKeepSilenceAndShape) {
    Buffer silent(10, 0.0f);
    // A silent buffer has a peak of 0, and scaling by 0.8 / 0 would fill it with NaN.
    synth::NormalisePeak(silent, 0.8f);
    EXPECT_EQ(silent, Buffer(10, 0.0f));

    Buffer b = {0.25f, -0.5f, 0.75f};
    // The mean is 0.5 / 3, about 0.167. It goes before normalising because shifting the samples
    // changes the peak.
    synth::RemoveDc(b);
    EXPECT_NEAR(synth::Mean(b), 0.0f, 1e-6f);
    synth::NormalisePeak(b, 0.8f);
    EXPECT_NEAR(synth::Peak(b), 0.8f, 1e-6f);

    Buffer loud = {1.0f, -1.0f, 0.1f, 3.0f};
    synth::SoftClip(loud, 2.0f);
    EXPECT_NEAR(loud[0], 1.0f, 1e-6f);
    EXPECT_NEAR(loud[1], -1.0f, 1e-6f);
    EXPECT_GT(loud[2], 0.1f);  // quiet parts are lifted, not cut
    EXPECT_LT(loud[3], 1.1f);

    Buffer flat(1000, 1.0f);
    // Each fade covers about 88 samples, so index 500 lies far from both and must be untouched.
    synth::FadeEdges(flat, 0.002f, 0.002f, kRate);
    EXPECT_EQ(flat.front(), 0.0f);
    EXPECT_EQ(flat.back(), 0.0f);
    EXPECT_EQ(flat[500], 1.0f);
}

class WavTest : public testing::Test {
protected:
    // Must stay above dir_: members are initialised in declaration order, and dir_ is read from
    // this one.
    engine::testing_support::TempDir folder_{"loopway-synth"};
    const std::filesystem::path dir_ = folder_.path();

    static std::vector<unsigned char> Read(const std::filesystem::path& path) {
        // Binary mode stops newline translation from altering bytes. A file that can't be opened
        // yields an empty vector, which the size check catches.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static uint32_t Le(const std::vector<unsigned char>& d, std::size_t at, int bytes) {
        uint32_t v = 0;
        // Walks from the last byte down because the file stores the lowest byte first: 22050 is
        // stored as 0x22, 0x56 and comes back as 0x5622. The result holds at most four bytes.
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | d[at + static_cast<std::size_t>(i)];
        return v;
    }
};

TEST_F(WavTest, WritesMono16BitPcmWithClampedSamples) {
    engine::AudioClip clip{
        "test", 22050, {0.0f, 0.5f, -2.0f, 1.5f, std::numeric_limits<float>::quiet_NaN()}};
    std::string error;
    ASSERT_TRUE(synth::WriteWav(clip, dir_ / "a.wav", &error)) << error;
    auto d = Read(dir_ / "a.wav");
    // A 44-byte header and five two-byte samples make 54. This is an ASSERT because the reads
    // below index into the data and would run past the end of a short file.
    ASSERT_EQ(d.size(), 44u + 2u * clip.samples.size());
    EXPECT_EQ(std::string(d.begin(), d.begin() + 4), "RIFF");
    EXPECT_EQ(Le(d, 4, 4), d.size() - 8);
    EXPECT_EQ(std::string(d.begin() + 8, d.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le(d, 20, 2), 1u);  // PCM
    EXPECT_EQ(Le(d, 22, 2), 1u);  // mono
    EXPECT_EQ(Le(d, 24, 4), 22050u);
    EXPECT_EQ(Le(d, 28, 4), 44100u);  // bytes per second
    EXPECT_EQ(Le(d, 34, 2), 16u);
    EXPECT_EQ(std::string(d.begin() + 36, d.begin() + 40), "data");
    EXPECT_EQ(Le(d, 40, 4), 10u);
    // The cast brings the sign back: -32767 is read as 32769 before it.
    auto sample = [&](std::size_t i) { return static_cast<int16_t>(Le(d, 44 + 2 * i, 2)); };
    EXPECT_EQ(sample(0), 0);
    // 0.5 * 32767 is 16383.5, which rounds up. Out-of-range samples clamp to plus or minus 32767,
    // and NaN becomes silence.
    EXPECT_EQ(sample(1), 16384);
    EXPECT_EQ(sample(2), -32767);
    EXPECT_EQ(sample(3), 32767);
    EXPECT_EQ(sample(4), 0);
}

TEST_F(WavTest, FailsWithAReasonAndALogLine) {
    engine::LogCapture log;
    std::string error;
    engine::AudioClip clip{"test", 44100, {0.0f}};
    // The parent folder doesn't exist, so the write fails. The reason names the path, and the same
    // text goes to the log.
    EXPECT_FALSE(synth::WriteWav(clip, dir_ / "missing" / "a.wav", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_TRUE(log.Contains(error));

    // A zero sample rate is refused before any file is created, and a null error pointer is
    // accepted.
    clip.sampleRate = 0;
    EXPECT_FALSE(synth::WriteWav(clip, dir_ / "b.wav", nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "b.wav"));
}

}  // namespace
