#pragma once
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/sim/Policy.h"

// One simulated player's run: the real game scene, headless, in frames of
// 1/60 s, played by a Player for a number of minutes (in sessions with breaks
// when the policy says so), deterministic for its seed.
struct SimOptions {
    PolicyDef policy;
    unsigned seed = 1;
    double minutes = 60;
    std::filesystem::path dataDir;    // the run's own folder: progress.db lives here
    std::filesystem::path assetsDir;  // empty: found as the game finds it
    std::string ads;                  // the simulated advert network, as for --ads
    // Every write goes to the SQLite file at once, as in the game. Otherwise a
    // session plays on memory and its store is written to the file when the
    // session closes, which is all a close and reopen needs, far faster.
    bool writeThrough = false;
    double sampleSeconds = 10;                           // a timeline row this often
    std::function<void(double playedSeconds)> progress;  // once a minute of play
};

struct SimTotals {
    double playedSeconds = 0;
    double balance = 0;
    double earned = 0;  // everything the cars paid at stations
    int stations = 0;
    int roads = 0;
    std::vector<int> carsByLevel;
    int carsBought = 0;
    int merges = 0;
    int adverts = 0;  // adverts shown to the end or closed
    int sessions = 0;
};

// Plays the run and writes its timeline to `csv` (the header first). False,
// with the reason, when the game could not start.
bool RunSimulation(const SimOptions& options, std::ostream& csv, SimTotals* totals,
                   std::string* error);

// The columns of a timeline, in order, for a level with `carLevels` car levels.
std::vector<std::string> TimelineColumns(int carLevels);
