/*
 * Turns a locale name into the decimal separator by table lookup alone. The name is taken from the
 * environment values in priority order, cut down to its language and territory, and both are put
 * into the letter case the tables use. An exact language and territory pair is looked up first,
 * then the language by itself, and a point is the fallback. No state is kept, so each call reads
 * the environment again.
 */
#include "platform/core/NumberLocale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace engine {

namespace {

// Languages whose locales write a decimal comma in every territory but the
// exceptions below (the C library's LC_NUMERIC data; "no" is its alias of "nb").
constexpr std::string_view kCommaLanguages[] = {
    "ab",  "agr", "an", "ast", "ayc", "az",  "be",  "bg",  "br", "bs",  "ca", "ce", "crh",
    "cs",  "csb", "cv", "da",  "de",  "dsb", "el",  "es",  "et", "eu",  "ff", "fi", "fo",
    "fr",  "fur", "fy", "gl",  "hr",  "hsb", "ht",  "hu",  "ia", "id",  "is", "it", "ka",
    "kab", "kk",  "kl", "ku",  "ky",  "lb",  "li",  "lij", "ln", "lt",  "lv", "mg", "mhr",
    "mk",  "mn",  "nb", "nds", "nl",  "nn",  "no",  "oc",  "os", "pap", "pl", "pt", "quz",
    "ro",  "ru",  "rw", "sah", "sc",  "se",  "sgs", "sk",  "sl", "sq",  "sr", "sv", "szl",
    "tg",  "tr",  "tt", "uk",  "vi",  "wa",  "wo"};

struct Exception {
    std::string_view language, territory;
    char separator;
};
// Entries work in both directions: "en" is not a comma language, yet en_DK gets a comma.
constexpr Exception kExceptions[] = {
    {"de", "CH", '.'}, {"de", "LI", '.'}, {"fr", "CH", '.'}, {"it", "CH", '.'}, {"az", "IR", '.'},
    {"en", "DK", ','}, {"es", "DO", '.'}, {"es", "GT", '.'}, {"es", "HN", '.'}, {"es", "MX", '.'},
    {"es", "NI", '.'}, {"es", "PA", '.'}, {"es", "PR", '.'}, {"es", "SV", '.'}, {"es", "US", '.'}};

std::string Lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for negative char values, which
    // bytes above 127 can be.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

template <size_t N>
bool Contains(const std::string_view (&list)[N], std::string_view item) {
    return std::find(std::begin(list), std::end(list), item) != std::end(list);
}

}  // namespace

char DecimalSeparatorOfLocale(std::string_view name) {
    // The codeset and the modifier say nothing about the separator.
    name = name.substr(0, name.find_first_of(".@"));
    const size_t underscore = name.find('_');
    // Without an underscore, substr gets npos as its length and keeps the whole name as the
    // language.
    const std::string language = Lower(name.substr(0, underscore));
    const std::string territory =
        underscore == std::string_view::npos ? "" : Upper(name.substr(underscore + 1));
    // Pairs must be tried before the language list: "de_CH.UTF-8" becomes "de" and "CH" and
    // returns '.', while "de_DE" matches no pair and gets ',' from the list.
    for (const Exception& e : kExceptions)
        if (e.language == language && e.territory == territory) return e.separator;
    if (Contains(kCommaLanguages, language)) return ',';
    return '.';  // "C", "POSIX", English, and every language not listed
}

std::string NumericLocaleName(const char* lcAll, const char* lcNumeric, const char* lang) {
    // An empty variable is skipped just like an unset one.
    for (const char* value : {lcAll, lcNumeric, lang})
        if (value && *value) return value;
    return "C";
}

char DecimalSeparatorFromEnvironment() {
    return DecimalSeparatorOfLocale(
        NumericLocaleName(std::getenv("LC_ALL"), std::getenv("LC_NUMERIC"), std::getenv("LANG")));
}

}  // namespace engine
