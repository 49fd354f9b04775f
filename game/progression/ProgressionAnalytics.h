#pragma once
#include <functional>
#include <vector>

#include "game/Enums.h"

// Where station and road unlocks send their progression report. The game
// code stays free of the analytics service: the services install `sink`, and
// every report is also kept in `reports` so a test can read what was sent.
class ProgressionAnalytics {
public:
    struct Entry {
        Enums::AnalyticsTypes type;
        int number;
        bool operator==(const Entry&) const = default;
    };

    static std::vector<Entry> reports;
    static std::function<void(Enums::AnalyticsTypes, int)> sink;

    static void Report(Enums::AnalyticsTypes type, int number);
};
