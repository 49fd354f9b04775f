#pragma once
#include <string>
#include <string_view>

namespace engine {

// The player's decimal separator, read from the environment once at start and
// handed to the number formatter. Nothing here touches the C or C++ global
// locale: the store, JSON and script parsing read "." whatever the player's
// settings are.

// The separator numbers are written with under a locale name of the POSIX form
// language[_TERRITORY][.codeset][@modifier] ("de_DE.UTF-8", "fr_CH", "C"):
// ',' where that locale writes a decimal comma, '.' otherwise. It comes from
// our own table of the C library's locale data, so the answer does not depend
// on which locales a machine has installed.
char DecimalSeparatorOfLocale(std::string_view localeName);

// The locale that governs numbers, as the C library picks it: LC_ALL, else
// LC_NUMERIC, else LANG, the first one set and not empty; "C" when none is.
std::string NumericLocaleName(const char* lcAll, const char* lcNumeric, const char* lang);

// DecimalSeparatorOfLocale of the environment's numeric locale.
char DecimalSeparatorFromEnvironment();

}  // namespace engine
