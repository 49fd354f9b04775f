// Kills the real game at random moments and checks what it left: the store file opens and is
// whole, nothing the game was told was kept is missing, and the next start resumes with what
// is stored. With --soak it plays many game hours on a grown map instead, sampling the game's
// memory, and fails if memory at the end is more than 10% over memory after the first hour.
//
//   loopway-kill-harness --game build/release/app/loopway --kills 100
//   loopway-kill-harness --game build/release/app/loopway --soak 100
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/kill_harness/StoreCheck.h"

namespace fs = std::filesystem;
using killharness::Entries;
using Json = nlohmann::json;

namespace {

constexpr const char* kUsage =
    "Usage: loopway-kill-harness --game PATH [--kills N] [--seed N] [--max-delay SECONDS]\n"
    "                            [--folder DIR] [--soak HOURS] [--grow SCRIPT]\n"
    "  --game PATH        the loopway executable to play\n"
    "  --kills N          how many times to kill it (default 10)\n"
    "  --max-delay S      kill at a random moment up to S seconds into a run (default 6)\n"
    "  --seed N           the harness's random seed and the game's (default 1)\n"
    "  --folder DIR       work here and keep it (default: a fresh temporary folder, removed\n"
    "                     when every check passed)\n"
    "  --soak HOURS       instead of killing: play HOURS game hours on a grown map and check\n"
    "                     that memory stays flat\n"
    "  --grow SCRIPT      the scenario that grows the map first (default: full_map.txt)\n";

// What the game plays while it waits to be killed: the map grows, and then taps, purchases,
// merges and balance changes keep the store busy, round after round.
std::string Workload(const fs::path& grow) {
    std::ifstream in(grow);
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string rounds;
    // Each round waits 0.4 + 1 = 1.4 game seconds, so 3000 rounds add 4200. A game that still gets
    // through them before its kill exits by itself, which RunKills accepts if the exit status is
    // 0.
    for (int n = 0; n < 3000; ++n) {
        rounds +=
            "tap 360 800 4\n"
            "press AddCar\n"
            "wait 0.4\n"
            "press Merge\n"
            "add-money 5\n"
            "press AddStation\n"
            "press AddRoad\n"
            "wait 1\n";
    }
    return script + "\n" + rounds;
}

// Long enough for the game scene to start from the store, short enough that no car has
// arrived anywhere yet.
constexpr const char* kResume = "wait 1.2\ndump\n";

// soakHours picks the mode: 0 runs the kills, anything above it the soak. An empty folder asks
// main for a temporary one.
struct Options {
    fs::path game;
    int kills = 10;
    unsigned seed = 1;
    double maxDelay = 6;
    fs::path folder;
    double soakHours = 0;
    fs::path grow = fs::path(LOOPWAY_SOURCE_DIR) / "scripts/scenarios/full_map.txt";
};

// Each flag takes the argument after it and moves i past it. The first flag that is unknown, lacks
// its value or has one out of range prints the usage and ends the parsing with nullopt, on which
// main exits with 2.
std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](double& out) {
            if (!value) return false;
            char* end = nullptr;
            out = std::strtod(value, &end);
            ++i;
            return *end == '\0';
        };
        double n = 0;
        if (flag == "--game" && value) {
            options.game = argv[++i];
        } else if (flag == "--folder" && value) {
            options.folder = argv[++i];
        } else if (flag == "--grow" && value) {
            options.grow = argv[++i];
        } else if (flag == "--kills" && number(n) && n >= 1 && n <= 1e6) {
            options.kills = static_cast<int>(n);
        } else if (flag == "--seed" && number(n) && n >= 0 && n <= 4e9) {
            options.seed = static_cast<unsigned>(n);
        } else if (flag == "--max-delay" && number(n) && n > 0.01 && n <= 3600) {
            options.maxDelay = n;
        } else if (flag == "--soak" && number(n) && n >= 2 && n <= 10000) {
            options.soakHours = n;
        } else {
            std::fprintf(stderr, "bad or incomplete flag %s\n%s", flag.c_str(), kUsage);
            return std::nullopt;
        }
    }
    if (options.game.empty() || !fs::exists(options.game)) {
        std::fprintf(stderr, "--game must name the loopway executable\n%s", kUsage);
        return std::nullopt;
    }
    return options;
}

// A file that cannot be opened reads as empty. RunKills relies on it for the journal: a game
// killed before it wrote one gives an empty text, which ReadJournal accepts as no commits.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string LastLines(const fs::path& file, size_t count) {
    std::vector<std::string> lines;
    std::istringstream in(ReadText(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string tail;
    for (size_t n = lines.size() > count ? lines.size() - count : 0; n < lines.size(); ++n)
        tail += "    " + lines[n] + "\n";
    return tail;
}

// Starts the game with its output in files (or, for `pipeOut`, a pipe whose read end it
// returns there), and `env` added to this process's environment.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const fs::path& out, const fs::path& err, int* pipeOut = nullptr) {
    int fds[2] = {-1, -1};
    if (pipeOut && pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid != 0) {
        if (pipeOut) {
            // The harness must give up its copy of the write end, or reading would never reach the
            // end of file after the game has gone.
            close(fds[1]);
            *pipeOut = fds[0];
        }
        return pid;
    }
    // This runs in the child, so the harness's own environment stays as it is. putenv keeps the
    // pointer it is given; env outlives that need, as execv copies the strings.
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    if (pipeOut) {
        // After dup2 the pipe lives on as standard output, so both original descriptors can go; a
        // read end left open in the game would keep it from noticing that the harness stopped
        // reading.
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
    } else if (!freopen(out.c_str(), "w", stdout)) {
        _exit(126);
    }
    if (!freopen(err.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv failed. _exit skips the exit handlers copied from the harness, and 127
    // then shows up in Describe as "exit status 127".
    _exit(127);
}

std::string Describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// The stored values that the game's start must show, as the dump names them.
std::vector<std::string> CheckResume(const Entries& stored, const Json& dump) {
    // Compares the dump with the stored entries key by key and collects each mismatch; an empty
    // result means the game resumed. A key that is not stored is not checked, so an empty store
    // asks for nothing.
    std::vector<std::string> problems;
    const Json& state = dump["state"];
    auto expect = [&](const char* key, const Json& shown, bool atLeast) {
        auto it = stored.find(key);
        if (it == stored.end()) return;
        const double want =
            it->second.kind == 'i' ? static_cast<double>(it->second.i) : it->second.f;
        if (!shown.is_number()) {
            problems.push_back(std::string("\"") + key + "\" is stored but the game shows none");
            return;
        }
        const double got = shown.get<double>();
        const bool same = got == want;  // both doubles, the dump's text exact
        if (same || (atLeast && got > want)) return;
        problems.push_back(std::string("\"") + key + "\" is stored as " + it->second.Text() +
                           "; the game started with " + shown.dump());
    };
    auto at = [&](const char* component, const char* field) -> const Json& {
        // A missing field gives a reference to this null, which must outlive the call, hence
        // static. It is not a number, so expect() reports that the game shows none.
        static const Json kNone;
        if (!state.contains(component) || !state[component].contains(field)) return kNone;
        return state[component][field];
    };
    expect("Money", at("UIManager", "money"), true);  // cars may have earned since
    expect("NumOfRoadsUnlocked", at("RoadsManager", "noOfUnlockedRoads"), false);
    expect("NumOfStatesUnlocked", at("StationManager", "noOfUnlockedStations"), false);
    expect("CurrentCarPrice", at("CarSpawnerManager", "currentCarPrice"), false);
    expect("CurrentMergePrice", at("MergeManager", "currentMergePrice"), false);
    std::int64_t cars = 0;
    bool anyCars = false;
    for (const auto& [key, value] : stored) {
        // More than four characters means something stands between "car" and "x", as in "car1x".
        // With car1x = 3 and car2x = 2 the game must show 5 cars.
        if (key.size() > 4 && key.starts_with("car") && key.ends_with("x") && value.kind == 'i') {
            cars += value.i;
            anyCars = true;
        }
    }
    const Json& counted = at("CarSpawnerManager", "currentNoOfCars");
    if (anyCars && (!counted.is_number() || counted.get<std::int64_t>() != cars)) {
        problems.push_back("the stored cars add up to " + std::to_string(cars) +
                           "; the game started with " + counted.dump());
    }
    return problems;
}

// A missing file counts as an empty store without a problem. For a damaged one *problem is set;
// otherwise it is left as it was, so the caller passes an empty string.
Entries ReadEntries(const fs::path& file, std::string* problem) {
    if (!fs::exists(file)) return {};
    killharness::FileState state = killharness::ReadStoreFile(file);
    if (!state.opened || !state.intact) *problem = state.problem;
    return state.entries;
}

// One round runs the game with a journal, kills it, checks the file against the journal, then
// starts the game again on the same data and checks what it shows. The store is carried from round
// to round, so damage can also build up over many kills. The loop stops at the first round that
// fails, which leaves its files in place for a look.
int RunKills(const Options& options, const fs::path& work) {
    const fs::path data = work / "data";
    const fs::path store = data / "progress.db";
    const fs::path script = work / "workload.txt";
    const fs::path resume = work / "resume.txt";
    const fs::path journal = work / "journal.txt";
    fs::create_directories(data);
    WriteText(script, Workload(options.grow));
    WriteText(resume, kResume);

    // Log-uniform: as many kills in the first tenth of a second (the store opening, the
    // scene starting) as between one and ten seconds.
    std::printf("killing %s %d times, seed %u, in %s\n", options.game.c_str(), options.kills,
                options.seed, work.c_str());
    std::mt19937 random(options.seed);
    // With the default limit of 6 s about half of the moments fall before sqrt(0.02 * 6), roughly
    // 0.35 s.
    std::uniform_real_distribution<double> exponent(std::log(0.02), std::log(options.maxDelay));
    auto moment = [&](std::mt19937& r) { return std::exp(exponent(r)); };
    Entries before;
    int kills = 0, ended = 0, lost = 0, corrupt = 0, resumed = 0, failures = 0;
    for (int round = 1; round <= options.kills && failures == 0; ++round) {
        // A journal left from the last round would have its commits replayed over a newer
        // `before`.
        fs::remove(journal);
        // Each round gets its own seed, yet a run can be repeated: --seed 1 gives round 3 the seed
        // 4. The restart in the same round uses it too.
        const std::string seed = std::to_string(options.seed + static_cast<unsigned>(round));
        const pid_t game = Spawn({options.game.string(), "--headless", "--script", script.string(),
                                  "--data-dir", data.string(), "--seed", seed},
                                 {"LOOPWAY_STORE_JOURNAL=" + journal.string()}, work / "game.out",
                                 work / "game.err");
        const double delay = moment(random);
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(delay));
        int status = 0;
        bool exited = false;
        // Looks about every 2 ms, so a game that ends early is noticed soon rather than at the
        // deadline.
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(game, &status, WNOHANG) == game) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (exited) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::printf("round %d: the game ended by itself (%s):\n%s", round,
                            Describe(status).c_str(), LastLines(work / "game.err", 10).c_str());
                ++failures;
                break;
            }
            ++ended;  // the workload ran out before the moment came
        } else {
            // SIGKILL cannot be caught, so the game gets no chance to flush or close its store.
            // Waiting afterwards makes sure it is gone, with its file locks, before the file is
            // opened here.
            kill(game, SIGKILL);
            waitpid(game, &status, 0);
            ++kills;
        }

        std::string problem;
        // No file is taken as an intact, empty store, since the kill may come before the game
        // creates it. If the journal has acknowledged commits, Compare still reports each of their
        // keys.
        const bool present = fs::exists(store);
        killharness::FileState state = present ? killharness::ReadStoreFile(store)
                                               : killharness::FileState{true, true, {}, {}};
        if (!state.opened || !state.intact) {
            std::printf("round %d (killed at %.2f s): the store is damaged: %s\n", round, delay,
                        state.problem.c_str());
            ++corrupt;
            ++failures;
            break;
        }
        killharness::Journal written;
        std::string error;
        if (!killharness::ReadJournal(ReadText(journal), &written, &error)) {
            std::printf("round %d: the journal cannot be read: %s\n", round, error.c_str());
            ++failures;
            break;
        }
        const std::vector<std::string> missing =
            killharness::Compare(before, written, state.entries);
        // lost counts rounds, not keys. The round goes on to the restart, so the report also says
        // whether the game came up on such a store.
        if (!missing.empty()) {
            ++lost;
            ++failures;
            std::printf("round %d (killed at %.2f s, %zu commits acknowledged):\n", round, delay,
                        written.commits.size());
            for (const std::string& line : missing) std::printf("  %s\n", line.c_str());
        }

        // The next start, on what is there now.
        const pid_t next = Spawn({options.game.string(), "--headless", "--script", resume.string(),
                                  "--data-dir", data.string(), "--seed", seed},
                                 {}, work / "resume.out", work / "resume.err");
        waitpid(next, &status, 0);
        std::vector<std::string> notResumed;
        Json dump;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            notResumed.push_back("the game did not start again (" + Describe(status) + "):\n" +
                                 LastLines(work / "resume.err", 10));
        } else {
            // Json::parse and the number conversions throw; a dump that is cut short counts as a
            // failed resume instead of ending the harness.
            try {
                dump = Json::parse(ReadText(work / "resume.out"));
                // state.entries was read before the restart; the restarted game may have written
                // to the store since.
                notResumed = CheckResume(state.entries, dump);
            } catch (const std::exception& e) {
                notResumed.push_back(std::string("its dump cannot be read: ") + e.what());
            }
        }
        if (notResumed.empty()) {
            ++resumed;
        } else {
            ++failures;
            std::printf("round %d: the game did not resume with what was stored:\n", round);
            for (const std::string& line : notResumed) std::printf("  %s\n", line.c_str());
        }
        // The restart was given no journal, so what it wrote can only be learned from the file.
        // This becomes the base of the next round.
        before = ReadEntries(store, &problem);
        if (!problem.empty()) {
            std::printf("round %d: after the restart the store is damaged: %s\n", round,
                        problem.c_str());
            ++corrupt;
            ++failures;
        }
        std::printf("round %d: %s at %.2f s, %zu commits acknowledged, %zu keys stored\n", round,
                    exited ? "ended" : "killed", delay, written.commits.size(),
                    state.entries.size());
        std::fflush(stdout);
    }
    std::printf("kills %d, ended by themselves %d, lost %d, corrupt %d, resumed %d of %d\n", kills,
                ended, lost, corrupt, resumed, kills + ended);
    return failures == 0 ? 0 : 1;
}

// Reads the VmRSS line of /proc: strtol starts after its six characters, skips the blanks and
// stops at the unit. Gives -1 when the file or the line is missing, as for a process that has
// ended.
long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Plays one long script in a single run: the map is grown, then each hour is a wait and a dump.
// Each dump arrives through a pipe and is the cue to measure the game's memory, so the samples are
// spaced by game time, not wall time.
int RunSoak(const Options& options, const fs::path& work) {
    const fs::path data = work / "data";
    const fs::path script = work / "soak.txt";
    fs::create_directories(data);
    std::ifstream in(options.grow);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The grown map's own dumps are of no interest here.
    std::string grow;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("dump", 0) != 0) grow += line + "\n";
    // A fraction is dropped, 2.5 becoming 2. Parse demands at least 2, so the last sample is a
    // later one than the first-hour sample it is compared with.
    const int hours = static_cast<int>(options.soakHours);
    std::string soak = grow + "dump\n";
    for (int hour = 0; hour < hours; ++hour) soak += "wait 3600\ndump\n";
    WriteText(script, soak);

    int out = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t game = Spawn({options.game.string(), "--headless", "--script", script.string(),
                              "--data-dir", data.string(), "--seed", std::to_string(options.seed)},
                             {}, {}, work / "soak.err", &out);
    FILE* dumps = fdopen(out, "r");
    std::printf("game hour  wall seconds  resident MB  cars  money\n");
    std::vector<long> resident;
    std::string line;
    for (int c; (c = std::fgetc(dumps)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        // Measured as soon as the line is complete, before the parsing; for a line that is no dump
        // the figure is thrown away.
        const long kb = ResidentKilobytes(game);
        Json dump;
        try {
            dump = Json::parse(line);
        } catch (const std::exception&) {
            line.clear();
            continue;  // not a dump
        }
        line.clear();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        resident.push_back(kb);
        const Json& state = dump["state"];
        std::printf("%9.2f  %12.0f  %11.1f  %4s  %s\n", (dump["time"].get<double>()) / 3600.0, wall,
                    static_cast<double>(kb) / 1024.0, state["Traffic"]["carsOnMap"].dump().c_str(),
                    state["UIManager"]["money"].dump().c_str());
        std::fflush(stdout);
    }
    fclose(dumps);
    int status = 0;
    waitpid(game, &status, 0);
    // Tested before the number of dumps, so a crash is reported as one and not as dumps that are
    // missing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("the game ended with %s:\n%s", Describe(status).c_str(),
                    LastLines(work / "soak.err", 10).c_str());
        return 1;
    }
    // resident[0] is the grown map at hour 0, resident[1] after the first hour.
    if (static_cast<int>(resident.size()) != hours + 1) {
        std::printf("expected %d dumps, got %zu\n", hours + 1, resident.size());
        return 1;
    }
    const double firstHour = static_cast<double>(resident[1]);
    const double end = static_cast<double>(resident.back());
    // From 200 MB to 230 MB is +15% and fails; a shrinking game gives a negative figure and
    // passes.
    const double growth = (end - firstHour) / firstHour * 100.0;
    std::printf("memory after the first hour %.1f MB, at the end %.1f MB: %+.1f%%\n",
                firstHour / 1024.0, end / 1024.0, growth);
    if (growth > 10.0) {
        std::printf("memory grew more than 10%% over %d game hours\n", hours);
        return 1;
    }
    return 0;
}

}  // namespace

// Exit status 0 means every check passed, 1 that one failed, 2 that the flags or the temporary
// folder were no good.
int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) return 2;
    fs::path work = options->folder;
    const bool temporary = work.empty();
    if (temporary) {
        std::string pattern = (fs::temp_directory_path() / "loopway-harness-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 2;
        }
        work = pattern;
    }
    fs::create_directories(work);
    const int status = options->soakHours > 0 ? RunSoak(*options, work) : RunKills(*options, work);
    // Only a passed run in a temporary folder is cleaned up. The error_code keeps a failed removal
    // from throwing, and the status stays 0.
    if (temporary && status == 0) {
        std::error_code ec;
        fs::remove_all(work, ec);
    } else {
        std::printf("what the runs left is in %s\n", work.c_str());
    }
    return status;
}
