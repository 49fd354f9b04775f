/*
 * Plays one simulated game for each pair of policy and seed, then summarises the timelines and, if
 * asked, checks them against balance targets. The program starts itself again with --worker for
 * each run: the parent keeps the queue, while a child plays its game, writes the timeline under
 * the output folder and reports through a pipe on its stdout. Both sides find a timeline by the
 * same path, built from the same policy text. The parent reads the timelines back only after the
 * whole queue has succeeded. Exit status is 2 for unusable settings, 1 for a later failure or a
 * broken target, and 0 otherwise.
 */
#include "app/sim/SimCommand.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/LevelData.h"
#include "app/sim/BalanceCheck.h"
#include "app/sim/Simulation.h"
#include "app/sim/Summary.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

// Handed to posix_spawn so that the workers get the parent's environment. POSIX leaves its
// declaration to the program.
extern char** environ;

namespace {

// The settings of parent and worker alike. SimMain may still raise minutes and fill in policies
// and ads from a targets file before the workers start; Spawn then passes on the settled values,
// so a worker needs no --check.
struct SimCommandLine {
    std::vector<std::string> policies;
    std::vector<unsigned> seeds;
    double minutes = 60;
    // 0 means not given; Parse replaces it with the number of cores.
    int jobs = 0;
    std::string out = "sim-out";
    std::string ads;
    std::string assets;
    bool writeThrough = false;
    double sample = 10;
    std::string check;  // a targets file: fail when the runs break them
    std::string from;   // a saved game (progress.db) every run starts from
    // Set in a child process: play the first policy with the first seed and stop, without a
    // summary.
    bool worker = false;
    bool quiet = false;
};

// Leaves out --worker and --seed, which Spawn uses for the child processes. The defaults are
// written out by hand and have to follow SimCommandLine and the seeds set at the top of Parse.
const char* kUsage = R"(loopway-sim: plays the first level headless with simulated players.

  --policy SETTINGS      a player (repeat for several): words patient, eager,
                     advert-watcher, never-watches-adverts; parameters
                     taps-per-minute=N, session=MIN, break=MIN, shop-every=S,
                     advert-gap=S, name=LABEL; joined by commas, e.g.
                     --policy eager,advert-watcher,taps-per-minute=30
  --seeds LIST       N (seeds 1 to N), A-B, or A,B,C (default 4)
  --minutes M        minutes of play per run (default 60)
  --jobs J           runs at once, one process each (default: all cores)
  --out DIR          where timelines, the summary and charts' data go (default sim-out)
  --ads OPTIONS      the simulated advert network, as for the game's --ads
  --write-through    every store write to the SQLite file, as the game does
                     (slow); otherwise the store is written at each session's close
  --sample S         a timeline row every S seconds (default 10)
  --check FILE       after the runs, check the balance targets in FILE
                     (docs/level-balance.md); exit 1 when one is broken
  --from FILE        start every run from this saved game (a progress.db)
  --assets DIR       the game's assets folder
  --quiet            no progress line
)";

// Reads "3" as seeds 1, 2, 3, "5-7" as 5, 6, 7 and "2,9" as just those two. The comma is looked
// for first, so a range inside a list, as in "1-3,8", is refused. Gives nullopt for anything that
// is not plain digits in one of these forms.
std::optional<std::vector<unsigned>> ParseSeeds(const std::string& text) {
    std::vector<unsigned> seeds;
    auto number = [](const std::string& s, unsigned* out) {
        // At most nine digits keeps the value below a billion, so stoul cannot throw and the cast
        // to unsigned loses nothing.
        if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 9)
            return false;
        *out = static_cast<unsigned>(std::stoul(s));
        return true;
    };
    if (text.find(',') != std::string::npos) {
        std::istringstream in(text);
        for (std::string part; std::getline(in, part, ',');) {
            unsigned s = 0;
            if (!number(part, &s)) return std::nullopt;
            seeds.push_back(s);
        }
    } else if (const size_t dash = text.find('-'); dash != std::string::npos) {
        unsigned a = 0, b = 0;
        // b < a has to be tested before the subtraction, which would wrap around in unsigned
        // arithmetic. The limit on the difference keeps a typing slip from queueing a huge number
        // of runs.
        if (!number(text.substr(0, dash), &a) || !number(text.substr(dash + 1), &b) || b < a ||
            b - a > 100000)
            return std::nullopt;
        for (unsigned s = a; s <= b; ++s) seeds.push_back(s);
    } else {
        unsigned n = 0;
        if (!number(text, &n) || n == 0 || n > 100000) return std::nullopt;
        for (unsigned s = 1; s <= n; ++s) seeds.push_back(s);
    }
    if (seeds.empty()) return std::nullopt;
    return seeds;
}

// The whole text must be one number: "10s" leaves *end at the "s" and is refused, as are the empty
// string, "nan" and "inf", which strtod itself would accept. *out is written only on success, so a
// default survives a failure.
bool PositiveNumber(const std::string& text, double* out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || v <= 0) return false;
    *out = v;
    return true;
}

// Returns nullopt with *error set at the first bad flag. With --help it returns at once with *help
// set, so the caller must look at *help before using the result.
std::optional<SimCommandLine> Parse(int argc, char** argv, std::string* error, bool* help) {
    SimCommandLine cl;
    cl.seeds = {1, 2, 3, 4};
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Takes the next argument whatever it looks like, even another flag, and moves i past it
        // so that the loop does not read it again as a flag.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = flag + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (flag == "--help" || flag == "-h") {
            *help = true;
            return cl;
        } else if (flag == "--policy") {
            if (!value(&v)) return std::nullopt;
            cl.policies.push_back(v);
        } else if (flag == "--seeds" || flag == "--seed") {
            if (!value(&v)) return std::nullopt;
            // --seed 7 means seed 7 alone, but ParseSeeds("7") would give 1 to 7. Doubling it to
            // "7,7" forces the list form, and the second copy is cut off below. A range such as
            // "3-5" fails this way, as it should for a single seed.
            auto seeds = flag == "--seed" ? ParseSeeds(v + "," + v) : ParseSeeds(v);
            if (!seeds) {
                *error = "--seeds takes N, A-B or A,B,C (whole numbers): \"" + v + "\"";
                return std::nullopt;
            }
            if (flag == "--seed") seeds->resize(1);
            cl.seeds = *seeds;
        } else if (flag == "--minutes") {
            if (!value(&v) || !PositiveNumber(v, &cl.minutes)) {
                *error = "--minutes takes a number above 0";
                return std::nullopt;
            }
        } else if (flag == "--sample") {
            if (!value(&v) || !PositiveNumber(v, &cl.sample)) {
                *error = "--sample takes a number of seconds above 0";
                return std::nullopt;
            }
        } else if (flag == "--jobs") {
            double jobs = 0;
            // The value is read as a double, so 2.5 has to be refused by comparing it with its
            // floor; the upper limit also keeps the cast to int in range.
            if (!value(&v) || !PositiveNumber(v, &jobs) || jobs != std::floor(jobs) ||
                jobs > 1024) {
                *error = "--jobs takes a whole number from 1 to 1024";
                return std::nullopt;
            }
            cl.jobs = static_cast<int>(jobs);
        } else if (flag == "--out") {
            if (!value(&cl.out)) return std::nullopt;
        } else if (flag == "--ads") {
            if (!value(&cl.ads)) return std::nullopt;
        } else if (flag == "--assets") {
            if (!value(&cl.assets)) return std::nullopt;
        } else if (flag == "--check") {
            if (!value(&cl.check)) return std::nullopt;
        } else if (flag == "--from") {
            if (!value(&cl.from)) return std::nullopt;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(cl.from, ec)) {
                *error = "--from " + cl.from + ": not a file";
                return std::nullopt;
            }
        } else if (flag == "--write-through") {
            cl.writeThrough = true;
        } else if (flag == "--worker") {
            cl.worker = true;
        } else if (flag == "--quiet") {
            cl.quiet = true;
        } else {
            *error = "unknown flag " + flag + " (see --help)";
            return std::nullopt;
        }
    }
    // hardware_concurrency may return 0 when the count is unknown. RunAll needs at least 1, or it
    // would stop before starting anything.
    if (cl.jobs == 0) cl.jobs = std::max(1u, std::thread::hardware_concurrency());
    return cl;
}

// Used by the worker to write and by SimMain to read, so a change here keeps both in step. The
// policy's name is a folder, which is why SimMain refuses two policies with the same name.
std::filesystem::path TimelinePath(const SimCommandLine& cl, const PolicyDef& p, unsigned seed) {
    return std::filesystem::path(cl.out) / p.name / fmt::format("seed-{}.csv", seed);
}

// --worker: one run, its timeline to a file, progress and totals on stdout.
int RunWorker(const SimCommandLine& cl) {
    std::string error;
    auto def = PolicyDef::Parse(cl.policies.front(), &error);
    if (!def) {
        std::cerr << error << "\n";
        return 2;
    }
    // Further policies or seeds on a worker's command line are ignored; Spawn gives one of each.
    const unsigned seed = cl.seeds.front();
    SimOptions options;
    options.policy = *def;
    options.seed = seed;
    options.minutes = cl.minutes;
    options.ads = cl.ads;
    options.assetsDir = cl.assets;
    options.writeThrough = cl.writeThrough;
    options.sampleSeconds = cl.sample;
    const std::filesystem::path csvPath = TimelinePath(cl, *def, seed);
    options.dataDir = csvPath.parent_path() / fmt::format("data-{}", seed);
    // Must come before the saved game is copied in, or it would delete the copy.
    std::filesystem::remove_all(options.dataDir);  // every run starts a fresh game
    if (!cl.from.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
        // The folder was just emptied, so there is no older progress.db to collide with. An error
        // from creating the folder shows up here too, since the copy then fails and sets ec.
        std::filesystem::copy_file(cl.from, options.dataDir / "progress.db", ec);
        if (ec) {
            std::cerr << "cannot copy " << cl.from << ": " << ec.message() << "\n";
            return 1;
        }
    }
    options.progress = [](double played) {
        std::printf("progress %.0f\n", played);
        // stdout is a pipe here and so fully buffered; without the flush the parent would see no
        // progress until the buffer filled or the run ended.
        std::fflush(stdout);
    };
    std::error_code ec;
    std::filesystem::create_directories(csvPath.parent_path(), ec);
    // The rows go to a .partial file that gets its final name only after the run succeeds and the
    // stream is closed. A run that breaks off thus leaves no half-written timeline under the name
    // SimMain reads.
    const std::filesystem::path partial = csvPath.string() + ".partial";
    std::ofstream csv(partial);
    if (!csv) {
        std::cerr << "cannot write " << partial << "\n";
        return 1;
    }
    engine::Log::SetEchoToStderr(false);
    SimTotals totals;
    const auto start = std::chrono::steady_clock::now();
    if (!RunSimulation(options, csv, &totals, &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    csv.close();
    std::filesystem::rename(partial, csvPath);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The parent's ReadFrom takes the first two numbers, seconds played and real seconds, by
    // position; keep them in front if more are added.
    std::printf("done %.3f %.3f %.2f %d %d %d\n", totals.playedSeconds, wall, totals.balance,
                totals.stations, totals.roads, totals.adverts);
    std::fflush(stdout);
    return 0;
}

// One run as the parent sees it. It waits with pid -1, runs with a pid and an open pipe in out,
// and ends with done set and out back at -1.
struct Job {
    std::string policy;
    unsigned seed = 0;
    pid_t pid = -1;
    int out = -1;
    // Output received so far that does not yet end in a newline.
    std::string buffer;
    double played = 0;
    double wall = 0;
    bool done = false;
    // The worker's exit status, or 128 if a signal ended it; RunAll sets it back to 0 once the
    // failure is reported.
    int status = 0;
};

// Starts the worker for one job with its stdout on a new pipe, and leaves the read end in job.out.
// On failure both ends are closed and job.out stays -1, so polling skips the job.
bool Spawn(Job& job, const SimCommandLine& cl) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    std::vector<std::string> args = {"/proc/self/exe", "--worker",
                                     "--policy",       job.policy,
                                     "--seed",         std::to_string(job.seed),
                                     "--minutes",      fmt::format("{}", cl.minutes),
                                     "--sample",       fmt::format("{}", cl.sample),
                                     "--out",          cl.out};
    if (!cl.ads.empty()) args.insert(args.end(), {"--ads", cl.ads});
    if (!cl.assets.empty()) args.insert(args.end(), {"--assets", cl.assets});
    if (!cl.from.empty()) args.insert(args.end(), {"--from", cl.from});
    if (cl.writeThrough) args.push_back("--write-through");
    // argv points into the strings of args, so args must be complete before this and must outlive
    // the posix_spawn call. The closing null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: the write end is first copied onto stdout, and only then are the two
    // original descriptors closed in the child.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const int rc = posix_spawn(&job.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its copy of the write end, or read would never report end of file
    // and the run would never count as finished. Doing it before the next Spawn also keeps later
    // workers from inheriting it.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return false;
    }
    job.out = pipeFds[0];
    return true;
}

// Called once poll has flagged the pipe. It does a single read, so one talkative worker cannot
// hold up the others.
void ReadFrom(Job& job) {
    char chunk[512];
    const ssize_t n = read(job.out, chunk, sizeof chunk);
    if (n <= 0) {
        close(job.out);
        job.out = -1;
        int status = 0;
        // The closed pipe tells that the worker is ending; waitpid then collects its exit status
        // and keeps it from staying behind as a zombie.
        waitpid(job.pid, &status, 0);
        job.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        job.done = true;
        return;
    }
    job.buffer.append(chunk, static_cast<size_t>(n));
    // A read can end in the middle of a line. After "progress 60\nprog" the first line sets played
    // to 60 and "prog" waits in the buffer for the rest. Lines that start with another word are
    // dropped.
    for (size_t eol; (eol = job.buffer.find('\n')) != std::string::npos;) {
        const std::string line = job.buffer.substr(0, eol);
        job.buffer.erase(0, eol + 1);
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "progress") words >> job.played;
        if (word == "done") words >> job.played >> job.wall;
    }
}

// Runs of different speed are weighed by the time they have played, not by how many are done. With
// 8 runs of 60 minutes totalSeconds is 28800, so 7200 seconds played show as 25.0%, and after 40
// real seconds as 180x.
void ShowProgress(const std::vector<Job>& jobs, double totalSeconds, bool tty, double elapsed) {
    double played = 0;
    int finished = 0, running = 0;
    for (const Job& j : jobs) {
        played += j.played;
        finished += j.done ? 1 : 0;
        running += (j.pid > 0 && !j.done) ? 1 : 0;
    }
    const double share = totalSeconds > 0 ? played / totalSeconds : 1;
    const std::string line =
        fmt::format("{:5.1f}%  runs {}/{} done, {} running, {:.0f} game minutes, {:.0f}x real time",
                    100.0 * share, finished, jobs.size(), running, played / 60.0,
                    elapsed > 0 ? played / elapsed : 0.0);
    // On a terminal the carriage return overwrites the previous line, and the trailing spaces
    // cover what a slightly longer one left behind.
    if (tty)
        std::fprintf(stderr, "\r%s   ", line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// Keeps up to cl.jobs workers going until the queue is empty. A failed run does not stop the rest;
// it makes the result 1 at the end.
int RunAll(const SimCommandLine& cl, const std::vector<PolicyDef>& defs) {
    std::vector<Job> jobs;
    for (const PolicyDef& p : defs) {
        std::filesystem::create_directories(std::filesystem::path(cl.out) / p.name);
        for (unsigned seed : cl.seeds) {
            Job job;
            // The index of p in defs is also the index of its text in cl.policies, as SimMain adds
            // one definition for each text in order. p must stay a reference into defs for this
            // subtraction to work.
            job.policy = cl.policies[static_cast<size_t>(&p - defs.data())];
            job.seed = seed;
            jobs.push_back(std::move(job));
        }
    }
    const double totalSeconds = static_cast<double>(jobs.size()) * cl.minutes * 60.0;
    const bool tty = isatty(STDERR_FILENO) && !cl.quiet;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    size_t next = 0;
    double lastShown = -1;
    int failures = 0;
    for (;;) {
        int running = 0;
        for (const Job& j : jobs) running += (j.pid > 0 && !j.done) ? 1 : 0;
        while (running < cl.jobs && next < jobs.size()) {
            if (!Spawn(jobs[next], cl)) {
                std::cerr << "cannot start a run: " << std::strerror(errno) << "\n";
                return 1;
            }
            ++next;
            ++running;
        }
        // Reached with nothing running only when no job is left to start, since cl.jobs is at
        // least 1.
        if (running == 0) break;
        std::vector<pollfd> fds;
        // These pointers stay good because jobs no longer grows once the loop has begun.
        std::vector<Job*> owners;
        for (Job& j : jobs)
            if (j.out >= 0) {
                fds.push_back({j.out, POLLIN, 0});
                owners.push_back(&j);
            }
        // The half-second limit lets the progress line move on even when no worker writes
        // anything.
        poll(fds.data(), fds.size(), 500);
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents) ReadFrom(*owners[i]);
        for (Job* j : owners)
            if (j->done && j->status != 0) {
                std::fprintf(stderr, "\nrun %s seed %u failed (status %d)\n", j->policy.c_str(),
                             j->seed, j->status);
                j->status = 0;
                ++failures;
            }
        // A terminal is refreshed five times a second; a log file gets a line about every ten
        // seconds, so that it stays short.
        if (!cl.quiet && (elapsed() - lastShown >= (tty ? 0.2 : 10.0))) {
            lastShown = elapsed();
            ShowProgress(jobs, totalSeconds, tty, elapsed());
        }
    }
    if (!cl.quiet) {
        ShowProgress(jobs, totalSeconds, tty, elapsed());
        if (tty) std::fprintf(stderr, "\n");
    }
    double played = 0, cpu = 0;
    for (const Job& j : jobs) {
        played += j.played;
        cpu += j.wall;
    }
    // The first speed divides by the time that passed, the second by the workers' own times added
    // up. Four runs of 3600 game seconds, side by side for 20 s each, give 14400 / 20 = 720x
    // overall and 14400 / 80 = 180x per process.
    std::printf(
        "%zu runs, %.0f game minutes in %.1f s: %.0fx real time over %d processes, %.0fx "
        "per process\n",
        jobs.size(), played / 60.0, elapsed(), played / std::max(elapsed(), 1e-9),
        std::min<int>(cl.jobs, static_cast<int>(jobs.size())), played / std::max(cpu, 1e-9));
    return failures ? 1 : 0;
}

}  // namespace

int SimMain(int argc, char** argv) {
    std::string error;
    bool help = false;
    auto cl = Parse(argc, argv, &error, &help);
    if (help) {
        std::cout << kUsage;
        return 0;
    }
    if (!cl) {
        std::cerr << error << "\n";
        return 2;
    }
    std::optional<BalanceTargets> targets;
    if (!cl->check.empty()) {
        targets = ReadBalanceTargets(cl->check, &error);
        if (!targets) {
            std::cerr << error << "\n";
            return 2;
        }
        // Without --policy, the players the targets name.
        if (cl->policies.empty())
            for (const auto& p : targets->policies)
                cl->policies.push_back(p.def + ",name=" + p.name);
        // The runs must last as long as the latest time a target reads; a longer --minutes is
        // kept. An --ads on the command line wins over the one in the targets file.
        cl->minutes = std::max(cl->minutes, targets->minutes);
        if (cl->ads.empty()) cl->ads = targets->ads;
    }
    if (cl->policies.empty()) cl->policies.push_back("patient");
    std::vector<PolicyDef> defs;
    for (const std::string& text : cl->policies) {
        auto def = PolicyDef::Parse(text, &error);
        if (!def) {
            std::cerr << "--policy " << text << ": " << error << "\n";
            return 2;
        }
        for (const PolicyDef& other : defs)
            if (other.name == def->name) {
                std::cerr << "two policies are named " << def->name << " (add name=...)\n";
                return 2;
            }
        defs.push_back(*def);
    }
    // Comes after the policies are checked, so RunWorker can count on at least one policy that
    // parses.
    if (cl->worker) return RunWorker(*cl);

    const int ran = RunAll(*cl, defs);
    if (ran != 0) return ran;

    engine::Log::SetEchoToStderr(false);
    auto resources = cl->assets.empty() ? std::make_unique<engine::Resources>()
                                        : std::make_unique<engine::Resources>(cl->assets);
    auto level = LoadLevel(*resources, "levels/level1", &error);
    if (!level) {
        std::cerr << error << "\n";
        return 1;
    }
    std::vector<PolicyRuns> all;
    for (const PolicyDef& p : defs) {
        PolicyRuns runs{p.name, {}};
        for (unsigned seed : cl->seeds) {
            std::ifstream in(TimelinePath(*cl, p, seed));
            auto timeline = ReadTimeline(in, &error);
            if (!timeline) {
                std::cerr << TimelinePath(*cl, p, seed) << ": " << error << "\n";
                return 1;
            }
            timeline->policy = p.name;
            timeline->seed = seed;
            runs.runs.push_back(std::move(*timeline));
        }
        std::ofstream median(std::filesystem::path(cl->out) / p.name / "median.csv");
        // Has to run before runs is moved into all.
        WriteMedianCsv(median, runs.runs, 30);
        all.push_back(std::move(runs));
    }
    std::ofstream summary(std::filesystem::path(cl->out) / "summary.md");
    WriteSummaryMarkdown(summary, all, *level);
    std::ofstream unlocks(std::filesystem::path(cl->out) / "unlocks.csv");
    WriteUnlockCsv(unlocks, all, *level);
    // Writes out what is still buffered; otherwise the copy read back for the console could lack
    // its end.
    summary.close();
    std::ifstream back(std::filesystem::path(cl->out) / "summary.md");
    std::cout << back.rdbuf();

    if (!targets) return 0;
    const std::vector<CheckResult> results = CheckBalance(*targets, all, *level);
    std::ofstream checkOut(std::filesystem::path(cl->out) / "check.txt");
    bool ok = true;
    for (const CheckResult& r : results) {
        // The labels are padded to six characters so that the texts line up. A target checked only
        // in part still counts as passed, so runs that are too short do not fail the check for
        // that alone.
        const std::string line =
            (r.passed ? (r.partly ? "partly" : "ok    ") : "BROKEN") + std::string("  ") + r.text;
        std::cout << line << "\n";
        checkOut << line << "\n";
        ok = ok && r.passed;
    }
    return ok ? 0 : 1;
}
