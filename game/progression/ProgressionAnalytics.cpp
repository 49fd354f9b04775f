/*
 * Appends every report to the static list first, then forwards it if a sink is installed.
 */
#include "game/progression/ProgressionAnalytics.h"

std::vector<ProgressionAnalytics::Entry> ProgressionAnalytics::reports;
std::function<void(Enums::AnalyticsTypes, int)> ProgressionAnalytics::sink;

void ProgressionAnalytics::Report(Enums::AnalyticsTypes type, int number) {
    reports.push_back({type, number});
    if (sink) sink(type, number);
}
