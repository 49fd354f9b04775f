// The game executable takes the player's decimal separator from the locale at
// start, and only the HUD's number texts follow it: the level file, the store
// and the scenario script are read and written with "." whatever it says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/resources/Resources.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct GameRun {
    engine::Json dump;
    std::string output;
};

// One headless scenario run of the game under the given locale variables.
GameRun RunUnder(const std::string& environment, const std::string& name) {
    const fs::path game = fs::path(LOOPWAY_BINARY_DIR) / "app" / "loopway";
    // A folder of this run's own: two suites on one machine never share it.
    const engine::testing_support::TempDir folder("loopway-locale-" + name);
    const fs::path& dir = folder.path();
    std::ofstream(dir / "script.txt") << "wait 1.5\npress ConsentYes\nadd-money 1234.5\nwait 0.25\n"
                                         "dump\n";
    const std::string command = "env " + environment + " '" + game.string() + "' --headless" +
                                " --seed 7 --data-dir '" + (dir / "data").string() +
                                "' --script '" + (dir / "script.txt").string() + "' >'" +
                                (dir / "out.txt").string() + "' 2>&1";
    GameRun run;
    const int status = std::system(command.c_str());
    std::ifstream in(dir / "out.txt");
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    EXPECT_EQ(status, 0) << run.output;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') run.dump = engine::Json::parse(line);
    return run;
}

}  // namespace

TEST(PlayerLocale, AGermanLocaleWritesADecimalCommaOnTheHudAndNowhereElse) {
    if (!fs::exists(fs::path(LOOPWAY_BINARY_DIR) / "app" / "loopway"))
        GTEST_SKIP() << "the game was not built";
    struct Case {
        const char* environment;
        const char* separator;
    };
    const Case cases[] = {{"LC_ALL= LC_NUMERIC= LANG=de_DE.UTF-8", ","},
                          {"LC_ALL=de_DE.UTF-8 LC_NUMERIC=C LANG=C", ","},
                          {"LC_ALL= LC_NUMERIC=en_US.UTF-8 LANG=de_DE.UTF-8", "."},
                          {"LC_ALL=C LC_NUMERIC= LANG=", "."}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const GameRun run = RunUnder(c.environment, std::to_string(n++));
        ASSERT_TRUE(run.dump.is_object()) << run.output;
        const float money = run.dump["store"]["Money"].get<float>();
        EXPECT_GT(money, 1234.f) << "the script's 1234.5 was read as a number";
        const std::string label = run.dump["state"]["UIManager"]["moneyText"];
        EXPECT_EQ(label.substr(0, 3), std::string("$1") + c.separator) << label;
        EXPECT_EQ(label.back(), 'K');
    }
}
