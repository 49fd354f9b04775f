/*
 * Follows commits through two times, waiting and in flight. Committed sets the first, Started
 * moves it to the second, and Finished clears that or puts it back after a failure. The caller
 * does the copying, calling Started once ShouldStart agrees.
 */
#include "platform/store/FlushPacer.h"

#include <algorithm>

namespace engine {

void FlushPacer::Committed(double nowMs) {
    ++stats_.commits;
    // Later commits leave the time alone, since the oldest one has waited longest.
    if (!HasUnflushed()) unflushedSinceMs_ = nowMs;
}

bool FlushPacer::ShouldStart(double nowMs) const {
    if (running_ || !HasUnflushed()) return false;
    return urgent_ || lastStartMs_ < 0 || nowMs - lastStartMs_ >= minGapMs_;
}

void FlushPacer::Started(double nowMs) {
    running_ = true;
    urgent_ = false;
    lastStartMs_ = nowMs;
    runningSinceMs_ = unflushedSinceMs_;
    unflushedSinceMs_ = -1;
}

void FlushPacer::Finished(double nowMs, bool held) {
    if (!running_) return;
    running_ = false;
    stats_.worstFlushMs = std::max(stats_.worstFlushMs, nowMs - lastStartMs_);
    const double oldest = runningSinceMs_;
    runningSinceMs_ = -1;
    // If the failed flush held a commit from 100 and another came at 130, waiting counts from 100
    // again.
    if (!held) {
        ++stats_.failures;
        // Its commits are still only in memory; they go with the next flush.
        if (oldest >= 0)
            unflushedSinceMs_ = HasUnflushed() ? std::min(unflushedSinceMs_, oldest) : oldest;
        return;
    }
    ++stats_.flushes;
    if (oldest < 0) return;
    stats_.lastWaitMs = nowMs - oldest;
    stats_.worstWaitMs = std::max(stats_.worstWaitMs, stats_.lastWaitMs);
}

void FlushPacer::EndStartUp() {
    stats_.startUpWorstWaitMs = std::max(stats_.startUpWorstWaitMs, stats_.worstWaitMs);
    stats_.worstWaitMs = 0;
    stats_.worstFlushMs = 0;
}

double FlushPacer::ExposureMs(double nowMs) const {
    double oldest = -1;
    // A negative time marks an empty slot, so it must not win the minimum.
    for (double since : {unflushedSinceMs_, runningSinceMs_})
        if (since >= 0 && (oldest < 0 || since < oldest)) oldest = since;
    return oldest < 0 ? 0 : nowMs - oldest;
}

}  // namespace engine
