#include "platform/core/NumberFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

struct Case {
    float value;
    const char* text;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.value << " -> " << c.text;
}

class FormatGeneralTable : public testing::TestWithParam<Case> {};

TEST_P(FormatGeneralTable, MatchesPhoneRuntime) {
    EXPECT_EQ(FormatGeneral(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, FormatGeneralTable,
                         testing::Values(
                             // Whole numbers and the wallet's small amounts.
                             Case{0.0f, "0"}, Case{-0.0f, "0"}, Case{12.0f, "12"},
                             Case{15.0f, "15"}, Case{999.0f, "999"}, Case{2000.0f, "2000"},
                             Case{-5.0f, "-5"}, Case{1.5f, "1.5"}, Case{0.1f, "0.1"},
                             Case{1234567.0f, "1234567"},
                             // Seven significant digits, half away from zero on the decimal digits.
                             Case{123456.789f, "123456.8"}, Case{3.14159265f, "3.141593"},
                             Case{-123456.789f, "-123456.8"}, Case{9999999.0f, "9999999"},
                             // 12345665 is exact in a float: a true tie at the 8th digit rounds up.
                             Case{12345665.0f, "1.234567E+07"},
                             // Rounding can carry into a new digit and so into exponent form.
                             Case{9999999.5f, "1E+07"}, Case{1.2999996f, "1.3"},
                             // Exponent form from 1e7 up and below 1e-4.
                             Case{12345678.0f, "1.234568E+07"}, Case{10000000.0f, "1E+07"},
                             Case{-12345678.0f, "-1.234568E+07"}, Case{2.5e9f, "2.5E+09"},
                             Case{3.4028235e38f, "3.402823E+38"}, Case{0.0001f, "0.0001"},
                             Case{0.00012345f, "0.00012345"}, Case{0.000015f, "1.5E-05"},
                             Case{0.00001f, "1E-05"}, Case{1e-45f, "1.401298E-45"},
                             // Station pop-up amounts divided by 1000.
                             Case{1500.0f / 1000.0f, "1.5"}, Case{2000000.0f / 1000.0f, "2000"}));

class FormatFixed2Table : public testing::TestWithParam<Case> {};

TEST_P(FormatFixed2Table, MatchesPhoneRuntime) {
    EXPECT_EQ(FormatFixed2(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatFixed2Table,
    testing::Values(
        // Each of these floats lies on the far side of the tie in binary; the
        // 7-digit step first brings it back to the decimal the player typed.
        Case{2.345f, "2.35"}, Case{2.675f, "2.68"}, Case{1.005f, "1.01"}, Case{0.125f, "0.13"},
        Case{-2.675f, "-2.68"}, Case{-0.125f, "-0.13"}, Case{0.005f, "0.01"}, Case{0.0049f, "0.00"},
        Case{9.995f, "10.00"}, Case{0.0f, "0.00"}, Case{-0.0f, "0.00"}, Case{-0.001f, "0.00"},
        Case{7.0f, "7.00"}, Case{1e-10f, "0.00"}, Case{1e20f, "100000000000000000000.00"},
        Case{123456.789f, "123456.80"}, Case{12345678.0f, "12345680.00"},
        // The wallet's money texts: amounts divided in single precision.
        Case{1000.0f / 1000.0f, "1.00"}, Case{1500.0f / 1000.0f, "1.50"},
        Case{999999.0f / 1000.0f, "1000.00"}, Case{1000000.0f / 1000000.0f, "1.00"},
        Case{12345678.0f / 1000000.0f, "12.35"}, Case{2.5e9f / 1000000.0f, "2500.00"}));

TEST(NumberFormat, NonFiniteValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto format : {&FormatGeneral, &FormatFixed2}) {
        EXPECT_EQ(format(nan, '.'), "NaN");
        EXPECT_EQ(format(inf, '.'), "Infinity");
        EXPECT_EQ(format(-inf, '.'), "-Infinity");
    }
}

TEST(NumberFormat, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(FormatGeneral(1.5f, ','), "1,5");
    EXPECT_EQ(FormatGeneral(0.00012345f, ','), "0,00012345");
    EXPECT_EQ(FormatGeneral(12345678.0f, ','), "1,234568E+07");
    EXPECT_EQ(FormatGeneral(2000.0f, ','), "2000");
    EXPECT_EQ(FormatFixed2(2.675f, ','), "2,68");
}

TEST(NumberFormat, EveryFloatRoundTripsThroughSevenDigits) {
    // Sweep a wide band of bit patterns: the text must parse back to within the
    // 7-digit rounding step and never contain a stray trailing zero.
    for (uint32_t bits = 0x00000001u; bits < 0x7f800000u; bits += 0x0007f1bu) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        const std::string text = FormatGeneral(v);
        const double back = std::strtod(text.c_str(), nullptr);
        EXPECT_NEAR(back, v, std::fabs(v) * 5.0001e-7) << text;
        const size_t mantissaEnd = text.find('E');
        const std::string mantissa = text.substr(0, mantissaEnd);
        if (mantissa.find('.') != std::string::npos) {
            EXPECT_NE(mantissa.back(), '0') << text;
        }
    }
}

// The rules worked from the whole exact expansion (C's printf gives every
// digit of a double), to hold the formatter's shortcut to.
std::string Reference(float v, bool fixed2) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%.120e", std::fabs(static_cast<double>(v)));
    const std::string text(buffer);
    const size_t e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    int point = std::atoi(text.c_str() + e + 1) + 1;
    auto strip = [&] {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
    };
    auto round = [&](int keep) {
        if (keep >= static_cast<int>(digits.size())) return;
        if (keep < 0) {
            digits.clear();
            return;
        }
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        for (int i = keep - 1; up; --i) {
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++point;
                break;
            }
            if (digits[static_cast<size_t>(i)] != '9') {
                ++digits[static_cast<size_t>(i)];
                break;
            }
            digits[static_cast<size_t>(i)] = '0';
        }
        strip();
    };
    strip();
    round(7);
    if (fixed2) round(point + 2);
    const std::string sign = std::signbit(v) && !digits.empty() ? "-" : "";
    auto digitAt = [&](int i) {
        return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
    };
    std::string whole;
    for (int i = 0; i < point; ++i) whole += digitAt(i);
    if (whole.empty()) whole = "0";
    if (fixed2) return sign + whole + "." + digitAt(point) + digitAt(point + 1);
    if (digits.empty()) return "0";
    const int exponent = point - 1;
    if (exponent > 6 || exponent < -4) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + tail;
    }
    std::string out = sign + whole;
    if (static_cast<int>(digits.size()) > std::max(point, 0)) {
        out += ".";
        for (int i = point; i < 0; ++i) out += '0';
        out += digits.substr(static_cast<size_t>(std::max(point, 0)));
    }
    return out;
}

TEST(NumberFormat, AgreesWithTheWholeExpansionOnEveryKindOfFloat) {
    // Every exponent, many mantissas each, both signs: whole numbers past 2^24,
    // fractions down to the smallest floats, the ties and the carries between.
    std::vector<float> values;
    for (uint32_t bits = 0x00000001u; bits < 0x7f800000u; bits += 0x000b1d3u) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        values.push_back(-v);
    }
    // Money amounts as the wallet divides them, and exact ties at the 8th digit.
    for (int i = 1; i < 200000; i += 61) {
        values.push_back(static_cast<float>(i) * 5.f / 1000.f);
        values.push_back(static_cast<float>(i) * 25.f / 1000000.f);
        values.push_back(12345000.f + static_cast<float>(i % 100));
    }
    int wrong = 0;
    for (float v : values) {
        for (bool fixed2 : {false, true}) {
            const std::string got = fixed2 ? FormatFixed2(v) : FormatGeneral(v);
            const std::string want = Reference(v, fixed2);
            if (got == want) continue;
            if (++wrong <= 10)
                ADD_FAILURE() << v << (fixed2 ? " F2 " : " ") << got << " != " << want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace engine
