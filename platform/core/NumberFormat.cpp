#include "platform/core/NumberFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

Decimal ExactDecimal(float v) {
    Decimal d;
    d.negative = std::signbit(v);
    if (v == 0.0f) return d;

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
// themselves (the digit string is exact, so a 5 followed by nothing is a true tie).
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
