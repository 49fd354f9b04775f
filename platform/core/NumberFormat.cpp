#include "platform/core/NumberFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

constexpr int kSignificantDigits = 7;
constexpr int kFixedDecimals = 2;
// Exponent form is used from 10^7 up and below 10^-4.
constexpr int kMaxFixedExponent = kSignificantDigits - 1;
constexpr int kMinFixedExponent = -4;
// Every float is a finite binary fraction whose exact decimal expansion has at
// most 112 significant digits; asking for that many means nothing is rounded yet.
constexpr int kExactFloatDigits = 112;

// The value 0.d1 d2 d3 ... x 10^pointPos. No leading or trailing zeros in digits;
// empty digits mean zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int pointPos = 0;
};

void StripTrailingZeros(std::string& digits) {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

// The leading digits of a float's exact value by integer arithmetic: a float
// is m * 2^e with m < 2^24, so its whole part and each digit of its fraction
// come out of 64-bit shifts and multiplications by ten. The rounding below
// looks at no digit past the eighth significant one, so the digits stop there.
// False when the value does not fit in 64 bits that way (below about 1e-11 or
// from 2^64 up): the caller asks fmt for the whole expansion instead.
bool LeadingDecimal(float magnitude, Decimal& d) {
    constexpr size_t kDigitsNeeded = kSignificantDigits + 1;
    uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 23);
    if (biased == 0) return false;  // subnormal: far below anything the game shows
    const uint64_t m = (bits & 0x7fffffu) | 0x800000u;
    const int e = biased - 150;
    if (e > 40) return false;
    const int k = e >= 0 ? 0 : -e;
    if (k > 60) return false;
    const uint64_t whole = e >= 0 ? m << e : m >> k;
    const uint64_t mask = k ? (uint64_t{1} << k) - 1 : 0;
    uint64_t fraction = m & mask;

    auto nextDigit = [&] {
        fraction *= 10;
        const auto digit = static_cast<char>('0' + (fraction >> k));
        fraction &= mask;
        return digit;
    };
    if (whole != 0) {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, whole).ptr;
        d.digits.assign(text, static_cast<size_t>(end - text));
        d.pointPos = static_cast<int>(d.digits.size());
        if (d.digits.size() > kDigitsNeeded) d.digits.resize(kDigitsNeeded);
    } else {
        // Zeros after the point only move it: they are no significant digits.
        char digit = nextDigit();
        for (; digit == '0'; digit = nextDigit()) --d.pointPos;
        d.digits.push_back(digit);
    }
    while (fraction && d.digits.size() < kDigitsNeeded) d.digits.push_back(nextDigit());
    StripTrailingZeros(d.digits);
    return true;
}

// The exact value's digits, at least as many as the rounding reads.
Decimal ExactDecimal(float v) {
    Decimal d;
    d.negative = std::signbit(v);
    if (v == 0.0f) return d;
    if (LeadingDecimal(std::fabs(v), d)) return d;

    // Scientific form "d.ddd...e+XX" of the exact value. fmt rather than std::to_chars:
    // the browser build's libc++ has no floating-point to_chars, and fmt ignores the locale.
    char buffer[kExactFloatDigits + 16];
    const double magnitude = std::fabs(static_cast<double>(v));
    const auto result =
        fmt::format_to_n(buffer, sizeof buffer, "{:.{}e}", magnitude, kExactFloatDigits);
    const std::string_view text(buffer, std::min(result.size, sizeof buffer));
    const size_t e = text.find('e');
    d.digits.reserve(e);
    d.digits.push_back(text[0]);
    d.digits.append(text.substr(2, e - 2));
    d.pointPos = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    StripTrailingZeros(d.digits);
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the digits
// themselves (they are the exact value's, so a 5 followed by nothing is a true tie).
void RoundHalfAway(Decimal& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPos;
        }
    }
    StripTrailingZeros(d.digits);
}

// A number rounded to nothing has no sign: -0 reads "0" and -0.001 reads "0.00".
// The phone runtime drops the sign of every value whose rounded digits are all
// zero; that is the same rule that makes negative zero read "0".
std::string SignOf(const Decimal& d) {
    return d.negative && !d.digits.empty() ? "-" : "";
}

bool FormatNonFinite(float v, std::string& out) {
    if (std::isnan(v)) {
        out = "NaN";
        return true;
    }
    if (std::isinf(v)) {
        out = v < 0.0f ? "-Infinity" : "Infinity";
        return true;
    }
    return false;
}

std::string IntegerPart(const Decimal& d) {
    if (d.pointPos <= 0) return "0";
    const size_t whole = static_cast<size_t>(d.pointPos);
    std::string out = d.digits.substr(0, whole);
    if (out.size() < whole) out.append(whole - out.size(), '0');
    return out;
}

std::string Scientific(const Decimal& d, char separator) {
    const int exponent = d.pointPos - 1;
    std::string out = SignOf(d);
    out.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
        out.push_back(separator);
        out.append(d.digits, 1);
    }
    out += fmt::format("E{}{:02d}", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out;
}

std::string Plain(const Decimal& d, char separator) {
    std::string out = SignOf(d) + IntegerPart(d);
    const size_t whole = d.pointPos > 0 ? static_cast<size_t>(d.pointPos) : 0;
    if (d.digits.size() <= whole) return out;
    out.push_back(separator);
    if (d.pointPos < 0) out.append(static_cast<size_t>(-d.pointPos), '0');
    out.append(d.digits, whole);
    return out;
}

}  // namespace

std::string FormatGeneral(float v, char decimalSeparator) {
    std::string text;
    if (FormatNonFinite(v, text)) return text;

    Decimal d = ExactDecimal(v);
    RoundHalfAway(d, kSignificantDigits);
    if (d.digits.empty()) return "0";

    const int exponent = d.pointPos - 1;
    if (exponent > kMaxFixedExponent || exponent < kMinFixedExponent) {
        return Scientific(d, decimalSeparator);
    }
    return Plain(d, decimalSeparator);
}

std::string FormatFixed2(float v, char decimalSeparator) {
    std::string text;
    if (FormatNonFinite(v, text)) return text;

    Decimal d = ExactDecimal(v);
    RoundHalfAway(d, kSignificantDigits);
    RoundHalfAway(d, d.pointPos + kFixedDecimals);

    text = SignOf(d) + IntegerPart(d);
    text.push_back(decimalSeparator);
    for (int place = 0; place < kFixedDecimals; ++place) {
        const int index = d.pointPos + place;
        const bool present = index >= 0 && index < static_cast<int>(d.digits.size());
        text.push_back(present ? d.digits[static_cast<size_t>(index)] : '0');
    }
    return text;
}

}  // namespace engine
