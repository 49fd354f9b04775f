/*
 * Checks the sounds that the game synthesises in code: that each clip has a sensible length, level
 * and quiet ends, that the music loops, that the effects can be told apart and that generation is
 * repeatable. The clips are made once in a shared bank, and a table drives the checks that apply
 * to each of them. Telling effects apart rests on a spectral fingerprint per clip, compared pair
 * by pair.
 */
#include "game/presentation/SoundBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace {

// `name` does double duty: it is the name the clip must carry and the suffix of the generated
// test, so it may hold only letters and digits and must be unique.
struct ClipCase {
    std::string name;
    int sfx;  // -1 for the music
    float minSeconds;
    float maxSeconds;
};

// GoogleTest finds this overload through the type's namespace and prints the clip name for a
// failing case instead of raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name;
}

// The `sfx` numbers index the bank's effects, so they must follow the order of the enumeration. An
// effect without a row here is skipped by ClipTest.
const std::vector<ClipCase>& Cases() {
    static const std::vector<ClipCase> cases = {
        {"BGMusic", -1, 8.0f, 16.0f},      {"ButtonClick", 0, 0.05f, 1.2f},
        {"CarMerge", 1, 0.05f, 1.2f},      {"ClockTick", 2, 0.05f, 1.2f},
        {"NewMergeCar", 3, 0.05f, 1.2f},   {"NewCar", 4, 0.05f, 1.2f},
        {"EnterStation", 5, 0.05f, 1.2f},  {"CameraShift", 6, 0.05f, 1.2f},
        {"CameraBack", 7, 0.05f, 1.2f},    {"TapTap", 8, 0.05f, 1.2f},
        {"StationUnlock", 9, 0.05f, 1.2f}, {"RoadUnlock", 10, 0.05f, 1.2f},
    };
    return cases;
}

// Generated once: the checks below only read them.
struct Bank {
    engine::AudioClip music = SoundBank::MakeMusicLoop();
    std::array<engine::AudioClip, kSFXCount> effects = SoundBank::MakeAllEffects();

    const engine::AudioClip& Clip(const ClipCase& c) const {
        return c.sfx < 0 ? music : effects[static_cast<std::size_t>(c.sfx)];
    }
};

// Built on first use and kept for the whole run, so synthesis is paid for once however many cases
// ask for a clip.
const Bank& TheBank() {
    static const Bank bank;
    return bank;
}

// Looks at the half-open range from `from` up to but not including `to`, which must not pass the
// end. An empty range gives 0.
float MaxAbs(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

// A coarse time-frequency fingerprint: 24 log-spaced bands from 100 Hz to 10 kHz, measured with
// Goertzel filters on Hann-windowed frames of 1024 samples, hop 512.
std::vector<double> Fingerprint(const engine::AudioClip& clip) {
    constexpr std::size_t kFrame = 1024;
    constexpr std::size_t kHop = 512;
    constexpr int kBands = 24;
    const double pi = std::acos(-1.0);
    std::vector<double> out;
    // Frames overlap by half and begin anywhere inside the clip, the last ones running into zeros.
    // A clip of 1000 samples has frames at 0 and 512, which makes 48 values.
    for (std::size_t start = 0; start < clip.samples.size(); start += kHop) {
        for (int band = 0; band < kBands; ++band) {
            // Band 0 is 100 * 100^0 = 100 Hz and band 23 is 100 * 100^1 = 10000 Hz, with equal
            // ratios between neighbours.
            double hz = 100.0 * std::pow(100.0, band / static_cast<double>(kBands - 1));
            double coeff = 2.0 * std::cos(2.0 * pi * hz / clip.sampleRate);
            double s1 = 0.0;
            double s2 = 0.0;
            for (std::size_t i = 0; i < kFrame; ++i) {
                std::size_t at = start + i;
                double x = at < clip.samples.size() ? clip.samples[at] : 0.0;
                x *= 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / kFrame);
                double s = x + coeff * s1 - s2;
                s2 = s1;
                s1 = s;
            }
            // The magnitude comes from the last two filter states alone. Rounding can push a
            // nearly silent band slightly below zero, and the square root would then give NaN.
            out.push_back(std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2)));
        }
    }
    return out;
}

// Cosine similarity, the shorter one padded with silence.
double Similarity(const std::vector<double>& a, const std::vector<double>& b) {
    double dot = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        double x = i < a.size() ? a[i] : 0.0;
        double y = i < b.size() ? b[i] : 0.0;
        dot += x * y;
        aa += x * x;
        bb += y * y;
    }
    // Dividing by both lengths removes loudness, so the same sound at half volume still scores 1.
    // The values are magnitudes and never negative, which keeps the result between 0 and 1.
    return dot / std::sqrt(aa * bb);
}

class ClipTest : public testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, IsAUsableClip) {
    const ClipCase& c = GetParam();
    const engine::AudioClip& clip = TheBank().Clip(c);

    EXPECT_EQ(clip.name, c.name);
    ASSERT_EQ(clip.sampleRate, SoundBank::kSampleRate);
    ASSERT_FALSE(clip.samples.empty());
    EXPECT_GE(clip.length(), c.minSeconds);
    EXPECT_LE(clip.length(), c.maxSeconds);

    double sum = 0.0;
    for (float s : clip.samples) {
        // Stops at the first bad sample, since one NaN would make the sum and the average below
        // meaningless.
        ASSERT_TRUE(std::isfinite(s));
        sum += s;
    }
    float peak = MaxAbs(clip.samples, 0, clip.samples.size());
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 0.95f);
    // The average should sit near zero: a constant offset wastes headroom and makes a step where
    // playback starts or stops.
    EXPECT_LT(std::abs(sum / static_cast<double>(clip.samples.size())), 0.005);

    // Starting or stopping on a loud sample is heard as a click.
    std::size_t edge = static_cast<std::size_t>(0.002 * clip.sampleRate);
    EXPECT_LT(MaxAbs(clip.samples, 0, edge), 0.05f) << "start";
    EXPECT_LT(MaxAbs(clip.samples, clip.samples.size() - edge, clip.samples.size()), 0.05f)
        << "end";
}

INSTANTIATE_TEST_SUITE_P(AllClips, ClipTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ClipCase>& info) {
                             return info.param.name;
                         });

TEST(SoundBankTest, MusicLoopsWithoutASeam) {
    const auto& samples = TheBank().music.samples;
    // Reading the front and back of an empty vector is undefined, so this has to be a stopping
    // check.
    ASSERT_GT(samples.size(), 2u);
    // Played round, the last sample is followed by the first.
    EXPECT_LT(std::abs(samples.back() - samples.front()), 0.01f);
    // And the music keeps going up to the seam rather than fading the whole loop out.
    std::size_t quarter = samples.size() / 4;
    EXPECT_GT(MaxAbs(samples, samples.size() - quarter, samples.size()), 0.2f);
}

TEST(SoundBankTest, EffectsSoundDifferentFromEachOther) {
    const auto& effects = TheBank().effects;
    std::vector<std::vector<double>> prints;
    for (const auto& clip : effects) prints.push_back(Fingerprint(clip));
    for (int i = 0; i < kSFXCount; ++i) {
        // Starting at i + 1 visits each pair once and never compares a clip with itself, which
        // would score 1 and fail.
        for (int j = i + 1; j < kSFXCount; ++j) {
            EXPECT_LT(Similarity(prints[i], prints[j]), 0.8)
                << effects[i].name << " vs " << effects[j].name;
        }
    }
}

TEST(SoundBankTest, SameCallsGiveTheSameSamples) {
    const Bank& first = TheBank();
    // Compared sample by sample with no tolerance, so any noise in a clip has to come from a
    // generator that starts the same way on each call.
    EXPECT_EQ(SoundBank::MakeMusicLoop().samples, first.music.samples);
    for (int i = 0; i < kSFXCount; ++i) {
        EXPECT_EQ(SoundBank::MakeEffect(static_cast<SFX>(i)).samples, first.effects[i].samples)
            << SFXName(static_cast<SFX>(i));
    }
}

TEST(SoundBankTest, ValueOutsideTheEnumerationGivesNothing) {
    // The count is one past the last valid value, the nearest number that names no effect.
    auto outside = static_cast<SFX>(kSFXCount);
    EXPECT_TRUE(SoundBank::MakeEffect(outside).samples.empty());
    EXPECT_STREQ(SFXName(outside), "");
}

}  // namespace
