#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace {

bool ParseDouble(const std::string& text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// A slower game than 1/100 of real time would take hours per game minute, and
// the frame pacing divides by the speed; past a million the pacing is nil anyway.
constexpr double kMinSpeed = 0.01;
constexpr double kMaxSpeed = 1e6;
constexpr double kMaxSeconds = 3600000;

}  // namespace

std::string CommandLine::Usage() {
    return "Usage: loopway [options]\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "  --data-dir DIR      where progress is stored (default: the per-user data folder)\n"
           "  --headless          no window and no sound\n"
           "  --seconds N         stop after N seconds of game time (0 to 3600000)\n"
           "  --speed N           headless time multiplier, 0.01 to 1000000\n"
           "  --seed N            random seed (runs are repeatable for a seed)\n"
           "  --script FILE       run a scenario script, headless (see README)\n"
           "  --screenshot FILE   write a PNG of the last frame at exit (window only)\n"
           "  --logs              turn on the services' log lines, and show info lines on the\n"
           "                      terminal (without it: warnings and errors only)\n"
           "  --offline           pretend the network is down\n"
           "  --platform NAME     the identifier record to use: Android (default) or IOS\n"
           "  --frame-stats       print frame rate and per-frame work at exit\n"
           "  --ads OPTIONS       simulated advert network, e.g. "
           "fill=0.8,latency=1.5,fail=Timeout\n";
}

std::optional<CommandLine> CommandLine::Parse(int argc, const char* const* argv,
                                              std::string* error) {
    CommandLine cl;
    auto fail = [&](const std::string& message) -> std::optional<CommandLine> {
        if (error) *error = message + "\n" + Usage();
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (flag == "--help" || flag == "-h") {
            cl.exitNow = true;
            cl.output = Usage();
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
        } else if (flag == "--data-dir") {
            if (!value(cl.dataDir) || cl.dataDir.empty()) return fail("--data-dir needs a folder");
        } else if (flag == "--script") {
            if (!value(cl.script)) return fail("--script needs a file");
        } else if (flag == "--screenshot") {
            if (!value(cl.screenshot)) return fail("--screenshot needs a file");
        } else if (flag == "--platform") {
            if (!value(cl.platform) || (cl.platform != "Android" && cl.platform != "IOS"))
                return fail("--platform needs Android or IOS");
        } else if (flag == "--ads") {
            if (!value(cl.ads)) return fail("--ads needs options");
        } else if (flag == "--seconds") {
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
            if (ec != std::errc() || end != v.data() + v.size() || seed > 0xffffffffull)
                return fail("--seed needs a whole number from 0 to 4294967295");
            cl.seed = static_cast<unsigned>(seed);
            cl.seedGiven = true;
        } else {
            return fail("unknown option " + flag);
        }
    }
    return cl;
}
