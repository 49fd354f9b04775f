// The game's flags: the parser's answers, and the executable itself for what
// only a real run shows (a script that is a folder, what reaches the terminal).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/store/SqliteStore.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The error text is required here, unlike the result: each caller prints or compares it.
std::optional<CommandLine> Parse(std::vector<const char*> args, std::string* error) {
    args.insert(args.begin(), "loopway");
    return CommandLine::Parse(static_cast<int>(args.size()), args.data(), error);
}

// A status of -1 stands for a run that did not exit by itself, so it can't be mistaken for a real
// exit status.
struct GameRun {
    int status = -1;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game executable with `args`; its exit status and what it wrote on stderr.
GameRun RunGame(const fs::path& dir, const std::string& args) {
    const fs::path game = fs::path(LOOPWAY_BINARY_DIR) / "app" / "loopway";
    // Runs without a display and with SDL's dummy audio driver, so no screen or sound device is
    // needed. Both output streams go to files in dir, which must exist and is overwritten by the
    // next run. args goes to the shell as it stands, so callers quote their own paths.
    const std::string command = "env -u DISPLAY SDL_AUDIODRIVER=dummy '" + game.string() + "' " +
                                args + " >'" + (dir / "out.txt").string() + "' 2>'" +
                                (dir / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    // std::system returns a packed wait status: the exit code has to be unpacked, and holds only
    // if the process ended normally.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir / "err.txt")};
}

bool HaveGame() {
    return fs::exists(fs::path(LOOPWAY_BINARY_DIR) / "app" / "loopway");
}

}  // namespace

TEST(CommandLine, NumbersOutsideTheirRangeAreRefusedWithTheReason) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // 1e-5 and 1e7 lie on either side of the speed range. "nan" needs its own case because it
    // compares false with both limits, so a plain "below or above" test would let it through.
    const Case cases[] = {
        {{"--speed", "1e-300"}, "--speed needs a number from 0.01 to 1000000"},
        {{"--speed", "1e-5"}, "--speed needs a number from 0.01 to 1000000"},
        {{"--speed", "1e7"}, "--speed needs a number from 0.01 to 1000000"},
        {{"--speed", "0"}, "--speed needs a number from 0.01 to 1000000"},
        {{"--seconds", "1e12"}, "--seconds needs a number of seconds from 0 to 3600000"},
        {{"--seconds", "-1"}, "--seconds needs a number of seconds from 0 to 3600000"},
        {{"--seconds", "nan"}, "--seconds needs a number of seconds from 0 to 3600000"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.args, &error)) << c.args[1];
        // rfind from position 0 tests that the error starts with the message; more text may follow
        // it.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
    std::string error;
    // The limits themselves are allowed: the lowest speed and the longest run.
    auto cl = Parse({"--speed", "0.01", "--seconds", "3600000"}, &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->speed, 0.01);
    EXPECT_EQ(cl->seconds, 3600000);
}

TEST(CommandLine, AScriptThatIsAFolderStopsWithStatusTwo) {
    if (!HaveGame()) GTEST_SKIP() << "the game executable was not built";
    const engine::testing_support::TempDir folder("loopway-cli");
    // One temporary folder serves twice, as the bad script and as the place for the captured
    // output.
    const GameRun run = RunGame(folder.path(), "--script '" + folder.path().string() + "'");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("is a folder, not a file"), std::string::npos) << run.err;
}

TEST(CommandLine, TheTerminalShowsInfoLinesOnlyWithLogs) {
    if (!HaveGame()) GTEST_SKIP() << "the game executable was not built";
    const engine::testing_support::TempDir folder("loopway-cli");
    const fs::path data = folder.path() / "data";
    fs::create_directories(data);
    {
        // A damaged balance: its warning must reach the terminal either way.
        auto store = engine::SqliteStore::Open(data / "progress.db");
        ASSERT_TRUE(store);
        // Written inside its own block, so the store is released before the game process opens the
        // same data folder.
        store->SetFloat("Money", std::numeric_limits<double>::infinity());
    }
    const std::string args =
        "--headless --seconds 3 --speed 1000 --data-dir '" + data.string() + "'";
    const GameRun quiet = RunGame(folder.path(), args);
    // Checked first, because a run that stopped early would also show no info lines.
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("[info]"), std::string::npos) << quiet.err;
    EXPECT_NE(quiet.err.find("[warning] Stored \"Money\""), std::string::npos) << quiet.err;

    // Only --logs is added, so the info lines in this run can come from nothing else on the
    // command line.
    const GameRun loud = RunGame(folder.path(), args + " --logs");
    ASSERT_EQ(loud.status, 0) << loud.err;
    EXPECT_NE(loud.err.find("[info] "), std::string::npos) << loud.err;
}
