// The scenario parser on any text, and the runner on what it accepts: the real game scene,
// headless, on an in-memory store. A script that would run for more than 15 s of game
// time (or restart the game more than twice) is parsed but not run, so that every input
// finishes in about a second at most.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/ScenarioRunner.h"
#include "platform/core/Log.h"

namespace {

constexpr double kFrameBudget = 60 * 15;  // fifteen game seconds
constexpr int kRestartBudget = 2;

// Frames a command runs, roughly, from what the parser accepted.
double FramesOf(const ScenarioRunner::Command& c) {
    const auto number = [&](size_t n) { return n < c.numbers.size() ? c.numbers[n] : 0.0; };
    if (c.name == "wait") return number(0) * 60;
    if (c.name == "frames") return number(0);
    if (c.name == "drag") return number(4) * 60 + 2;
    if (c.name == "tap") return 2 * (c.numbers.size() == 3 ? number(2) : 1);
    return 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(script);
    double frames = 0;
    int restarts = 0;
    int number = 0;
    bool bad = false;
    for (std::string line; std::getline(lines, line);) {
        std::string reason;
        bool blank = false;
        const auto command = ScenarioRunner::ParseLine(line, ++number, &reason, &blank);
        if (blank) continue;
        if (!command) {
            if (reason.empty()) __builtin_trap();  // a refusal always says why
            bad = true;
            continue;
        }
        frames += FramesOf(*command);
        if (command->name == "restart") ++restarts;
    }
    const bool runnable = frames <= kFrameBudget && restarts <= kRestartBudget;

    GameOptions options;
    options.assetsDir = std::filesystem::path(LOOPWAY_SOURCE_DIR) / "assets";
    options.seed = 3;
    options.splashDelay = 0.1f;  // into the game scene at once
    std::ostringstream out, err;
    ScenarioRunner runner(options, out, err);
    // A bad script stops before the game starts, with status 2.
    if (bad) {
        if (runner.Run(script, "fuzz.txt") != 2) __builtin_trap();
    } else if (runnable) {
        runner.Run(script, "fuzz.txt");
    }
    return 0;
}
