#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Threads.h"
#include "platform/sdk/AnalyticsRecorder.h"

namespace engine::sdk {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

// A simulated app-analytics SDK. Its dependency check answers on a worker thread, as the
// real kind does; everything else is called on the main thread. Without worker threads the
// check is answered by Poll on the frame loop once its delay has passed.
class AppAnalyticsSdk {
public:
    using DependencyContinuation = std::function<void(DependencyStatus)>;
    using Clock = std::chrono::steady_clock;

    static constexpr const char* kEventLevelStart = "level_start";
    static constexpr const char* kEventLevelEnd = "level_end";
    static constexpr const char* kEventLevelUp = "level_up";

    explicit AppAnalyticsSdk(std::shared_ptr<AnalyticsJournal> journal = nullptr,
                             bool workerThreads = kThreadsAvailable);
    // Joins every worker; a check still waiting out its delay is abandoned unanswered.
    ~AppAnalyticsSdk();
    AppAnalyticsSdk(const AppAnalyticsSdk&) = delete;
    AppAnalyticsSdk& operator=(const AppAnalyticsSdk&) = delete;

    void SetDependencyResult(DependencyStatus status) { result_ = status; }
    void SetDependencyCheckDelay(std::chrono::milliseconds delay) { delay_ = delay; }
    // Runs `continuation` on a worker thread once the check completes (without workers: in
    // the first Poll after the delay).
    void CheckAndFixDependencies(DependencyContinuation continuation);
    // Blocks until every started check has answered (tests and orderly shutdown). Without
    // workers it answers the waiting checks at once, on the calling thread.
    void WaitForDependencyChecks();
    // Answers the checks whose delay has passed by `now`; nothing to do with workers.
    void Poll(Clock::time_point now);
    // The frame's poll: the system's clock is read only while a check waits.
    void Poll() {
        if (!pending_.empty()) Poll(Clock::now());
    }
    bool usesWorkerThreads() const { return workerThreads_; }

    // Completes the SDK's start. Safe from any thread.
    void ObtainDefaultApp();
    bool isAppReady() const { return appReady_; }

    void SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
    bool analyticsCollectionEnabled() const { return collectionEnabled_; }
    void LogEvent(const std::string& name, const std::string& parameterName, std::int64_t value);

    std::vector<nlohmann::json> events() const { return recorder_.events(); }
    std::vector<nlohmann::json> events(const std::string& event) const {
        return recorder_.events(event);
    }

    static const char* StatusName(DependencyStatus status);

private:
    void RunCheck(DependencyContinuation continuation, DependencyStatus status,
                  std::chrono::milliseconds delay);
    void Answer(const DependencyContinuation& continuation, DependencyStatus status);

    struct PendingCheck {
        DependencyContinuation continuation;
        DependencyStatus status;
        Clock::time_point due;
    };

    AnalyticsRecorder recorder_;
    std::atomic<DependencyStatus> result_{DependencyStatus::Available};
    std::chrono::milliseconds delay_{20};
    std::atomic<bool> appReady_{false};
    std::atomic<bool> collectionEnabled_{true};
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    const bool workerThreads_;
    std::vector<PendingCheck> pending_;  // without workers
};

}  // namespace engine::sdk
