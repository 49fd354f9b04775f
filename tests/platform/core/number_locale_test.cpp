/*
 * Checks how the decimal separator is chosen from POSIX locale settings. The first two tests feed
 * plain strings to the two steps, picking the locale name that applies and mapping a name to a
 * comma or a point. The last test goes through the real environment variables, which
 * LocaleEnvironment replaces for the length of a block. Those variables belong to the whole
 * process, so its blocks must not overlap with other code that reads or sets them.
 */
#include "platform/core/NumberLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace engine {
namespace {

TEST(NumberLocale, TheSeparatorOfALocaleName) {
    struct Case {
        const char* name;
        char separator;
    };
    // The encoding after the point and the modifier after @ do not affect the result, and letter
    // case is ignored. A name that is not recognised falls back to a point.
    const Case cases[] = {
        {"de_DE.UTF-8", ','},
        {"de_DE", ','},
        {"de", ','},
        {"fr_FR.UTF-8", ','},
        {"fr_CA.utf8", ','},
        {"ru_RU.KOI8-R", ','},
        {"pt_BR.UTF-8", ','},
        {"nb_NO.UTF-8", ','},
        {"de_AT.UTF-8@euro", ','},
        {"es_ES@euro", ','},
        {"tr_TR", ','},
        {"DE_de", ','},  // written oddly
        {"en_US.UTF-8", '.'},
        {"en_GB", '.'},
        {"ja_JP.UTF-8", '.'},
        {"zh_CN.GB18030", '.'},
        {"C", '.'},
        {"C.UTF-8", '.'},
        {"POSIX", '.'},
        {"", '.'},
        {"tlh_XX", '.'},  // unknown
        // A territory can differ from its language's other countries.
        {"de_CH.UTF-8", '.'},
        {"fr_CH", '.'},
        {"it_CH", '.'},
        {"es_MX.UTF-8", '.'},
        {"es_US", '.'},
        {"en_DK.UTF-8", ','},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalSeparatorOfLocale(c.name), c.separator) << "\"" << c.name << "\"";
}

TEST(NumberLocale, LcAllThenLcNumericThenLangDecide) {
    struct Case {
        const char *all, *numeric, *lang, *expected;
    };
    // The first value that is neither null nor empty wins, read from left to right; with none left
    // the name is "C".
    const Case cases[] = {
        {"de_DE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"},
        {"", "fr_FR.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8"},  // empty counts as unset
        {nullptr, "fr_FR.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8"},
        {nullptr, nullptr, "pl_PL.UTF-8", "pl_PL.UTF-8"},
        {nullptr, "", "", "C"},
        {nullptr, nullptr, nullptr, "C"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumericLocaleName(c.all, c.numeric, c.lang), c.expected);
}

// Sets the three variables for one test and puts back what was there.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* all, const char* numeric, const char* lang) {
        for (int i = 0; i < 3; ++i) {
            const char* old = std::getenv(kNames[i]);
            // The value is copied into a string because the pointer from getenv may not survive
            // the setenv calls below.
            saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        Set(kNames[0], all);
        Set(kNames[1], numeric);
        Set(kNames[2], lang);
    }
    ~LocaleEnvironment() {
        // A variable that was unset goes back to being unset, not to an empty string, because the
        // missing value is passed as null.
        for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    // A copy would restore the saved values a second time, possibly over a newer setting.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    std::optional<std::string> saved_[3];
};

TEST(NumberLocale, TheEnvironmentGivesThePlayersSeparator) {
    {
        // Each case has its own block, so the destructor puts the old values back before the next
        // case saves them.
        LocaleEnvironment env(nullptr, nullptr, "de_DE.UTF-8");
        EXPECT_EQ(DecimalSeparatorFromEnvironment(), ',');
    }
    {
        LocaleEnvironment env(nullptr, "en_US.UTF-8", "de_DE.UTF-8");
        EXPECT_EQ(DecimalSeparatorFromEnvironment(), '.') << "LC_NUMERIC over LANG";
    }
    {
        LocaleEnvironment env("C", "de_DE.UTF-8", "de_DE.UTF-8");
        EXPECT_EQ(DecimalSeparatorFromEnvironment(), '.') << "LC_ALL over both";
    }
    {
        LocaleEnvironment env(nullptr, nullptr, nullptr);
        EXPECT_EQ(DecimalSeparatorFromEnvironment(), '.');
    }
}

}  // namespace
}  // namespace engine
