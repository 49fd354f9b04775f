#pragma once
#include <optional>
#include <string>

// The game's flags. Parse returns nullopt with a message for a bad flag; a
// --help or --version request is reported through `exitNow`.
struct CommandLine {
    static constexpr int kSmallestWindow = 100;
    static constexpr int kLargestWindow = 16384;

    std::string dataDir;  // empty: the platform's per-user data folder
    bool headless = false;
    double seconds = -1;  // stop after this much game time; < 0 runs until closed
    double speed = 1;     // headless time multiplier
    unsigned seed = 1;
    bool seedGiven = false;
    std::string script;
    std::string screenshot;
    bool logs = false;
    bool offline = false;
    bool frameStats = false;  // print frame timing medians at exit
    std::string ads;
    int windowWidth = 0;  // 0: 720 x 1280 scaled down to fit the screen
    int windowHeight = 0;
    bool keepRunning = false;          // play on while the window is unfocused or minimised
    std::string platform = "Android";  // which GameIdsFile record the desktop build uses
    bool exitNow = false;              // --help or --version printed
    std::string output;                // what to print for --help / --version

    static std::optional<CommandLine> Parse(int argc, const char* const* argv, std::string* error);
    static std::string Usage();  // the flags (also shown under a bad flag's message)
    static std::string Help();   // --help: the flags and the scenario commands
};
