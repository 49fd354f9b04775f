/*
 * Turns the text of the --ads option, a comma-separated list of key=value pairs, into AdsOptions,
 * and gives the code and message for each kind of load failure. Parse cuts the text into items,
 * and ApplyOption picks the check for each key and stores the value. The helpers return false
 * through Fail, which writes the reason, and the first failure ends the parse with nullopt. Keys
 * not mentioned keep their defaults.
 */
#include "platform/sdk/AdsOptions.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <map>

namespace engine::sdk {

namespace {

// Strips blanks and tabs at both ends and keeps those inside: for " a b\t " first is 1 and last is
// 3, so three characters remain, "a b". Text of blanks alone gives an empty string.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Whole text must be a finite number; "0.8x" or "nan" are refused.
std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    size_t used = 0;
    double value = 0;
    try {
        // stod throws both for text that is no number and for one out of range. It also stops
        // quietly at the first character it cannot use, so used is compared with the full length
        // below: "0.8x" uses 3 of 4.
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (used != text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Returns false so that a caller can report and leave in one statement; a null error drops the
// message.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Both bounds are allowed values, and out is written only on success.
bool ParseRanged(const std::string& key, const std::string& value, double min, double max,
                 double& out, std::string* error) {
    const auto number = ParseNumber(value);
    if (!number)
        return Fail(error, fmt::format("--ads: {} must be a number, got \"{}\"", key, value));
    if (*number < min || *number > max) {
        return Fail(error, fmt::format("--ads: {} must be between {} and {}, got {}", key, min, max,
                                       value));
    }
    out = *number;
    return true;
}

// The match is exact and case-sensitive, so "nofill" is refused.
bool ParseFailure(const std::string& value, AdLoadFailure& out, std::string* error) {
    static const std::map<std::string, AdLoadFailure> kinds = {
        {"NoFill", AdLoadFailure::NoFill},
        {"Timeout", AdLoadFailure::Timeout},
        {"NetworkError", AdLoadFailure::NetworkError}};
    const auto it = kinds.find(value);
    if (it == kinds.end()) {
        return Fail(
            error,
            fmt::format("--ads: fail must be NoFill, Timeout or NetworkError, got \"{}\"", value));
    }
    out = it->second;
    return true;
}

bool ParseAnswer(const std::string& value, AdAutoAnswer& out, std::string* error) {
    static const std::map<std::string, AdAutoAnswer> answers = {{"wait", AdAutoAnswer::Wait},
                                                                {"watch", AdAutoAnswer::Watch},
                                                                {"close", AdAutoAnswer::Close}};
    const auto it = answers.find(value);
    if (it == answers.end()) {
        return Fail(error,
                    fmt::format("--ads: answer must be wait, watch or close, got \"{}\"", value));
    }
    out = it->second;
    return true;
}

// A key given twice is applied twice, so the later value stands. A new key also has to be added to
// the list in the unknown-option message.
bool ApplyOption(AdsOptions& options, const std::string& key, const std::string& value,
                 std::string* error) {
    double number = 0;
    if (key == "fill") {
        if (!ParseRanged(key, value, 0, 1, number, error)) return false;
        options.fill = static_cast<float>(number);
    } else if (key == "latency") {
        if (!ParseRanged(key, value, 0, 3600, number, error)) return false;
        options.latency = static_cast<float>(number);
    } else if (key == "init") {
        if (!ParseRanged(key, value, 0, 3600, number, error)) return false;
        options.initDelay = static_cast<float>(number);
    } else if (key == "countdown") {
        if (!ParseRanged(key, value, 0, 600, number, error)) return false;
        options.countdown = static_cast<float>(number);
    } else if (key == "revenue") {
        if (!ParseRanged(key, value, 0, 1000, number, error)) return false;
        options.revenue = number;
    } else if (key == "seed") {
        std::uint32_t seed = 0;
        const auto* end = value.data() + value.size();
        // from_chars accepts no sign or leading blank for an unsigned number and reports overflow,
        // so "-1" and "4294967296" fail. Text left over, as in "7.5", shows as ptr short of end.
        const auto [ptr, ec] = std::from_chars(value.data(), end, seed);
        if (value.empty() || ec != std::errc() || ptr != end) {
            return Fail(error,
                        fmt::format("--ads: seed must be a whole number from 0 to {}, got \"{}\"",
                                    UINT32_MAX, value));
        }
        options.seed = seed;
        // Lets an explicit seed=0 be told apart from no seed at all.
        options.seedGiven = true;
    } else if (key == "fail") {
        return ParseFailure(value, options.fail, error);
    } else if (key == "answer") {
        return ParseAnswer(value, options.autoAnswer, error);
    } else {
        return Fail(error, fmt::format("--ads: unknown option \"{}\" (known: fill, latency, fail, "
                                       "init, countdown, answer, revenue, seed)",
                                       key));
    }
    return true;
}

}  // namespace

std::optional<AdsOptions> AdsOptions::Parse(const std::string& text, std::string* error) {
    AdsOptions options;
    if (Trim(text).empty()) return options;
    size_t start = 0;
    // The test is <= so that a trailing comma is noticed. "fill=1," has 7 characters; after the
    // comma start is 7, and the empty item is refused. "fill=1" sets start to 7 with a size of 6,
    // and the loop ends.
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = Trim(text.substr(start, comma - start));
        start = comma + 1;
        // Splits at the first equals sign; a further one becomes part of the value.
        const auto equals = item.find('=');
        if (item.empty() || equals == std::string::npos) {
            Fail(error, fmt::format("--ads: expected key=value, got \"{}\"", item));
            return std::nullopt;
        }
        const std::string key = Trim(item.substr(0, equals));
        const std::string value = Trim(item.substr(equals + 1));
        // Options already applied are discarded along with the bad one.
        if (!ApplyOption(options, key, value, error)) return std::nullopt;
    }
    return options;
}

int AdLoadFailureCode(AdLoadFailure failure) {
    switch (failure) {
        case AdLoadFailure::NoFill:
            return 204;
        case AdLoadFailure::Timeout:
            return -1001;
        case AdLoadFailure::NetworkError:
            return -1009;
    }
    // Reached only by a value outside the enumerators, which is treated as NoFill. With no default
    // in the switch, compilers can warn when a new kind is not handled.
    return 204;
}

// Returns string literals, so the caller has nothing to free. Its cases must be kept in step with
// AdLoadFailureCode.
const char* AdLoadFailureMessage(AdLoadFailure failure) {
    switch (failure) {
        case AdLoadFailure::NoFill:
            return "No Fill";
        case AdLoadFailure::Timeout:
            return "Timeout";
        case AdLoadFailure::NetworkError:
            return "Network Error";
    }
    return "No Fill";
}

}  // namespace engine::sdk
