/*
 * Turns the program's arguments into a CommandLine record, or into an error message followed by
 * the usage text. Parse walks the arguments once from left to right, writing each option into a
 * record that starts from the header's defaults, so a repeated option keeps its last value. Number
 * and size texts go through the strict helpers at the top, which accept a text only if all of it
 * is used. The first bad option ends the walk and the half-filled record is dropped. Nothing is
 * printed here: help, version and error texts are handed back to the caller.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

#include "app/ScenarioRunner.h"

namespace {

// Reads the whole text as one finite number. The result is good only when this returns true: for
// "5s" out has already been set to 5 by the time the leftover "s" makes it return false.
bool ParseDouble(const std::string& text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        // std::stod stops quietly at the first character it can't use, and it also reads "inf" and
        // "nan", so both checks are needed.
        return used == text.size() && std::isfinite(out);
    } catch (...) {
        // std::stod throws when there is no number at all, as with an empty text, and when the
        // value is out of a double's range; both count as a bad value.
        return false;
    }
}

// A slower game than 1/100 of real time would take hours per game minute, and
// the frame pacing divides by the speed; past a million the pacing is nil anyway.
constexpr double kMinSpeed = 0.01;
constexpr double kMaxSpeed = 1e6;
// 1000 hours of 3600 seconds. This limit and the speed limits are also written out in Usage and in
// Parse's messages, so change them together.
constexpr double kMaxSeconds = 3600000;

// "720x1280": two whole numbers of pixels, each within what a window can be.
bool ParseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    // Succeeds only if the digits fill the whole range. For "720x1280" the x is at index 3, so the
    // two ranges are "720" and "1280"; in "720x1280x2" the second stops at the next x and is
    // refused, as is a side too big for an int.
    auto whole = [](const char* begin, const char* end, int& out) {
        auto [stop, ec] = std::from_chars(begin, end, out);
        return ec == std::errc() && stop == end && begin != end;
    };
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (!whole(begin, begin + x, width) || !whole(begin + x + 1, end, height)) return false;
    // Both limits are inclusive. The lower one also refuses negative sides and keeps a given size
    // distinct from 0, which stands for the default size.
    return width >= CommandLine::kSmallestWindow && height >= CommandLine::kSmallestWindow &&
           width <= CommandLine::kLargestWindow && height <= CommandLine::kLargestWindow;
}

}  // namespace

std::string CommandLine::Usage() {
    return "Usage: loopway [options]\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "  --data-dir DIR      where progress is stored (default: the per-user data folder)\n"
           "  --headless          no window and no sound\n"
           "  --window WxH        window size in pixels (default: 720x1280, scaled down to fit\n"
           "                      the screen)\n"
           "  --keep-running      play on while the window is unfocused or minimised (it pauses\n"
           "                      otherwise)\n"
           "  --seconds N         stop after N seconds of game time (0 to 3600000)\n"
           "  --speed N           headless time multiplier, 0.01 to 1000000\n"
           "  --seed N            random seed (runs are repeatable for a seed)\n"
           "  --script FILE       run a scenario script (see README); it is also drawn in a\n"
           "                      window when there is a display and --headless is not given\n"
           "  --screenshot FILE   write a PNG of the last frame at exit (drawn off-screen when\n"
           "                      there is no window)\n"
           "  --logs              turn on the services' log lines, and show info lines on the\n"
           "                      terminal (without it: warnings and errors only)\n"
           "  --offline           pretend the network is down\n"
           "  --platform NAME     the identifier record to use: Android (default) or IOS\n"
           "  --frame-stats       print frame rate, per-frame work, start-up and store write "
           "times\n"
           "                      at exit\n"
           "  --ads OPTIONS       the simulated advert network, KEY=VALUE pairs joined by commas,\n"
           "                      e.g. fill=0.8,latency=1.5,fail=Timeout:\n"
           "                        fill=F       chance a video loads, 0 to 1 (default 1)\n"
           "                        latency=S    seconds a load takes (default 1)\n"
           "                        fail=KIND    how a load fails: NoFill (default), Timeout,\n"
           "                                     NetworkError\n"
           "                        init=S       seconds the SDK takes to start (default 0.5)\n"
           "                        countdown=S  seconds an advert runs before its reward\n"
           "                                     (default 5)\n"
           "                        answer=A     what happens when the countdown ends: watch\n"
           "                                     (default: it closes with the reward), close\n"
           "                                     (it closes without), wait (until Close)\n"
           "                        revenue=D    dollars paid per advert shown (default 0.012)\n"
           "                        seed=N       the network's own random seed (default: --seed)\n";
}

// Adds the script commands as ScenarioRunner lists them, so their descriptions are not kept here.
std::string CommandLine::Help() {
    return Usage() + "\nScenario commands (--script FILE; one a line, # starts a comment):\n" +
           ScenarioRunner::CommandHelp();
}

std::optional<CommandLine> CommandLine::Parse(int argc, const char* const* argv,
                                              std::string* error) {
    CommandLine cl;
    // Each failure returns through here. The error pointer may be null, in which case the caller
    // learns only that parsing failed.
    auto fail = [&](const std::string& message) -> std::optional<CommandLine> {
        if (error) *error = message + "\n" + Usage();
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Takes the next argument as this option's value and moves i past it, so the loop does not
        // read it again as an option. With nothing left it returns false and leaves out untouched.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (flag == "--help" || flag == "-h") {
            // The loop carries on after this, so a bad option later on the line still fails, and a
            // later --version replaces the output.
            cl.exitNow = true;
            cl.output = Help();
        } else if (flag == "--version") {
            cl.exitNow = true;
            cl.output = "loopway " LOOPWAY_VERSION "\n";
        } else if (flag == "--headless") {
            cl.headless = true;
        } else if (flag == "--logs") {
            cl.logs = true;
        } else if (flag == "--frame-stats") {
            cl.frameStats = true;
        } else if (flag == "--offline") {
            cl.offline = true;
        } else if (flag == "--keep-running") {
            cl.keepRunning = true;
        } else if (flag == "--window") {
            if (!value(v) || !ParseSize(v, cl.windowWidth, cl.windowHeight))
                return fail("--window needs a size in pixels like 720x1280, each side from " +
                            std::to_string(kSmallestWindow) + " to " +
                            std::to_string(kLargestWindow));
        } else if (flag == "--data-dir") {
            // An empty folder is refused because an empty dataDir means the per-user default.
            if (!value(cl.dataDir) || cl.dataDir.empty()) return fail("--data-dir needs a folder");
        } else if (flag == "--script") {
            if (!value(cl.script)) return fail("--script needs a file");
        } else if (flag == "--screenshot") {
            if (!value(cl.screenshot)) return fail("--screenshot needs a file");
        } else if (flag == "--platform") {
            if (!value(cl.platform) || (cl.platform != "Android" && cl.platform != "IOS"))
                return fail("--platform needs Android or IOS");
        } else if (flag == "--ads") {
            // The KEY=VALUE text is stored as it stands; its keys and values are not checked here.
            if (!value(cl.ads)) return fail("--ads needs options");
        } else if (flag == "--seconds") {
            // Negative values are refused because a negative seconds means no time limit; 0 is
            // accepted.
            if (!value(v) || !ParseDouble(v, cl.seconds) || cl.seconds < 0 ||
                cl.seconds > kMaxSeconds)
                return fail("--seconds needs a number of seconds from 0 to 3600000 (1000 hours)");
        } else if (flag == "--speed") {
            if (!value(v) || !ParseDouble(v, cl.speed) || cl.speed < kMinSpeed ||
                cl.speed > kMaxSpeed)
                return fail("--speed needs a number from 0.01 to 1000000");
        } else if (flag == "--seed") {
            unsigned long long seed = 0;
            if (!value(v)) return fail("--seed needs a whole number");
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            // The seed is read into a wider type so that 4294967296 parses and is then refused
            // here, which keeps the cast below from losing bits.
            if (ec != std::errc() || end != v.data() + v.size() || seed > 0xffffffffull)
                return fail("--seed needs a whole number from 0 to 4294967295");
            cl.seed = static_cast<unsigned>(seed);
            // Tells an explicit "--seed 1" from the default seed, which is also 1.
            cl.seedGiven = true;
        } else {
            return fail("unknown option " + flag);
        }
    }
    return cl;
}
