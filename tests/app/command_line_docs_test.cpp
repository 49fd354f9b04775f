// The game's flags as documented: --help, the README's table and the --ads options agree.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "app/GameSession.h"
#include "platform/sdk/AdsOptions.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/SdkHub.h"
#include "services/ServiceSdks.h"

namespace {

// Puts a program name in front, as a real argument list has one, so callers pass just the flags.
// The pointers are borrowed: the strings behind them must live until the call returns.
std::optional<CommandLine> Parse(std::vector<const char*> args, std::string* error = nullptr) {
    args.insert(args.begin(), "loopway");
    return CommandLine::Parse(static_cast<int>(args.size()), args.data(), error);
}

std::string ReadReadme() {
    std::ifstream in(std::string(LOOPWAY_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every "--flag" a text names.
std::set<std::string> FlagsIn(const std::string& text) {
    std::set<std::string> flags;
    // The character after the two dashes must be a letter, so the dashed rule line of a markdown
    // table is not taken for a flag.
    const std::regex flag("--[a-z][a-z-]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), flag);
         it != std::sregex_iterator(); ++it)
        flags.insert(it->str());
    return flags;
}

// The README's table of the game's flags, between its heading and the next one.
std::string ReadmeFlagTable() {
    const std::string readme = ReadReadme();
    const auto start = readme.find("## The game's flags");
    // Searching from start + 1 steps past the heading itself. When no heading follows, end is npos
    // and substr cuts the overlong length at the end of the text. A missing start heading returns
    // an empty string, whatever end holds.
    const auto end = readme.find("\n## ", start + 1);
    return start == std::string::npos ? "" : readme.substr(start, end - start);
}

}  // namespace

TEST(CommandLine, WindowTakesAWidthAndAHeight) {
    auto cl = Parse({"--window", "540x960"});
    ASSERT_TRUE(cl);
    EXPECT_EQ(cl->windowWidth, 540);
    EXPECT_EQ(cl->windowHeight, 960);
    EXPECT_EQ(Parse({})->windowWidth, 0);  // the default: fitted to the screen
    // A capital X separates the two numbers as well.
    EXPECT_EQ(Parse({"--window", "720X1280"})->windowHeight, 1280);
}

TEST(CommandLine, AWindowSizeThatIsNotOneIsRefusedWithTheReason) {
    // Covers a missing half, a third number, a sign, a fraction, spaces and plain letters. 99x1280
    // and 720x16385 are well formed and fail on their size alone.
    for (const char* bad : {"720", "720x", "x1280", "720x1280x3", "-720x1280", "72.5x1280",
                            "99x1280", "720x16385", "720 x 1280", "axb", ""}) {
        std::string error;
        EXPECT_FALSE(Parse({"--window", bad}, &error)) << bad;
        EXPECT_NE(error.find("--window needs a size"), std::string::npos) << bad << ": " << error;
    }
    std::string error;
    // The flag as the last argument, with no value after it, is refused too.
    EXPECT_FALSE(Parse({"--window"}, &error));
}

TEST(CommandLine, KeepRunningIsOffUnlessAsked) {
    EXPECT_FALSE(Parse({})->keepRunning);
    EXPECT_TRUE(Parse({"--keep-running"})->keepRunning);
}

// The help and the README's table name the same flags, and every flag they
// name is one the program takes.
TEST(CommandLine, HelpAndReadmeNameTheSameFlagsAndTheProgramTakesEach) {
    const std::set<std::string> help = FlagsIn(CommandLine::Usage());
    const std::set<std::string> readme = FlagsIn(ReadmeFlagTable());
    // Two empty sets would compare equal, so a renamed README heading has to fail here first.
    ASSERT_FALSE(readme.empty()) << "no flag table in the README";
    EXPECT_EQ(help, readme);
    // Kept by hand: a new flag that takes a value must be added, or the loop tries it without one
    // and the parser refuses it.
    const std::set<std::string> withValue = {"--data-dir",   "--window",   "--seconds",
                                             "--speed",      "--seed",     "--script",
                                             "--screenshot", "--platform", "--ads"};
    for (const std::string& flag : help) {
        if (flag == "--help" || flag == "--version") continue;
        std::vector<const char*> args = {flag.c_str()};
        // "1" will do for the numbers and the paths, since only parsing is tested; the size, the
        // platform and the advert options need a value in their own form.
        const std::string value = flag == "--window"     ? "540x960"
                                  : flag == "--platform" ? "IOS"
                                  : flag == "--ads"      ? "fill=1"
                                                         : "1";
        if (withValue.contains(flag)) args.push_back(value.c_str());
        std::string error;
        EXPECT_TRUE(Parse(args, &error)) << flag << ": " << error;
    }
}

// Every key the advert network's options take is explained in the help and in the README.
TEST(CommandLine, EveryAdsOptionIsDocumented) {
    std::string error;
    // The refusal of an unknown key lists the known ones, so the test takes its list from the
    // parser and a new option is checked without an edit here.
    ASSERT_FALSE(engine::sdk::AdsOptions::Parse("nonsense=1", &error));
    const auto open = error.find("(known: ");
    ASSERT_NE(open, std::string::npos) << error;
    // The 8 is the length of "(known: "; what remains is the text up to the closing bracket.
    std::string list = error.substr(open + 8, error.find(')', open) - open - 8);
    std::stringstream keys(list);
    const std::string help = CommandLine::Usage();
    const std::string readme = ReadReadme();
    int count = 0;
    for (std::string key; std::getline(keys, key, ',');) {
        // Splitting at commas leaves a space before the later keys: "a, b" gives "a" and " b",
        // which is trimmed to "b".
        key.erase(0, key.find_first_not_of(' '));
        ++count;
        EXPECT_NE(help.find(key + "="), std::string::npos) << key << " is not in --help";
        EXPECT_NE(readme.find("`" + key + "="), std::string::npos)
            << key << " is not in the README";
    }
    // A list that came out empty would skip the loop and pass without checking anything.
    EXPECT_GT(count, 1);
}

// The advert network draws from the game's seed unless --ads names its own.
TEST(GameSessionAds, ASeedGivenToTheAdvertNetworkIsNotReplacedByTheGamesSeed) {
    struct Case {
        std::string ads;
        unsigned expected;
    };
    // The game's seed is 9 in each case, so 9 shows it was handed on and 5 that the option won.
    // The last case proves that an explicit 0 is kept and not read as "no seed given".
    for (const Case& c : {Case{"", 9u}, Case{"seed=5", 5u}, Case{"fill=0.5,seed=0", 0u}}) {
        GameOptions options;
        options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
        options.seed = 9;
        options.ads = c.ads;
        std::string error;
        auto session = GameSession::Start(options, &error);
        ASSERT_TRUE(session) << error;
        EXPECT_EQ(ServiceSdks::Hub().mediation().options().seed, c.expected) << c.ads;
    }
}
