#pragma once

namespace engine {

// Decides when the data folder is copied to storage that outlives the page (the browser's
// IndexedDB, where a file system in memory is copied out whole), and measures how long a
// committed write waits for a copy to hold it: a page killed at the worst moment loses that
// many milliseconds of progress. Times are milliseconds on any steady clock.
//
// A flush starts on the first frame after a commit, unless one is still running or the last
// one started less than `minGapMs` ago; while the game writes all the time that keeps the
// copies to a few a second, and every write is held by a copy within the gap plus one copy.
class FlushPacer {
public:
    static constexpr double kDefaultMinGapMs = 50;

    struct Stats {
        int commits = 0;
        int flushes = 0;         // finished and held
        int failures = 0;        // their commits wait for the next
        double worstWaitMs = 0;  // commit to the end of the flush that held it
        double lastWaitMs = 0;
        double worstFlushMs = 0;  // start to end of one flush
        // The worst wait before EndStartUp: the page is busy starting then, and a commit
        // waits for the main thread as much as for the storage.
        double startUpWorstWaitMs = 0;
    };

    explicit FlushPacer(double minGapMs = kDefaultMinGapMs) : minGapMs_(minGapMs) {}

    void Committed(double nowMs);
    // The page is being hidden or closed: the next flush starts without waiting out the gap.
    void Urgent() { urgent_ = true; }
    bool ShouldStart(double nowMs) const;
    // A flush begins and takes every commit so far.
    void Started(double nowMs);
    void Finished(double nowMs, bool held);

    // From now on the worst wait and flush count play only.
    void EndStartUp();

    bool running() const { return running_; }
    // Nothing waits for a flush and none is running.
    bool idle() const { return !running_ && !HasUnflushed(); }
    // How much progress a kill right now would lose: the age of the oldest commit no
    // finished flush holds, or 0.
    double ExposureMs(double nowMs) const;
    const Stats& stats() const { return stats_; }

private:
    bool HasUnflushed() const { return unflushedSinceMs_ >= 0; }

    double minGapMs_;
    double unflushedSinceMs_ = -1;  // the oldest commit no flush has taken, or -1
    double runningSinceMs_ = -1;    // the oldest commit the running flush took, or -1
    double lastStartMs_ = -1;
    bool running_ = false;
    bool urgent_ = false;
    Stats stats_;
};

}  // namespace engine
