/*
 * Simulates a dependency check that answers after a delay, and records that check, the app's start
 * and logged events. CheckAndFixDependencies either starts a thread that waits in RunCheck or
 * queues an entry for Poll; both paths end in Answer, which records the status before calling the
 * continuation. The destructor wakes and joins the threads while the members they use still exist.
 */
#include "platform/sdk/AppAnalyticsSdk.h"

#include <cstddef>

namespace engine::sdk {

AppAnalyticsSdk::AppAnalyticsSdk(std::shared_ptr<AnalyticsJournal> journal, bool workerThreads)
    : recorder_("app_analytics", std::move(journal)), workerThreads_(workerThreads) {}

AppAnalyticsSdk::~AppAnalyticsSdk() {
    {
        std::lock_guard lock(stopMutex_);
        // Set under the mutex, so a worker cannot test the flag, miss the signal and then sleep
        // out its whole delay.
        stopping_ = true;
    }
    stopSignal_.notify_all();
    pending_.clear();  // abandoned unanswered, as a worker still waiting would be
    WaitForDependencyChecks();
}

void AppAnalyticsSdk::CheckAndFixDependencies(DependencyContinuation continuation) {
    recorder_.Record("dependency_check");
    if (!workerThreads_) {
        // The result and the delay are fixed here: a later SetDependencyResult affects only later
        // checks.
        pending_.push_back({std::move(continuation), result_.load(), Clock::now() + delay_});
        return;
    }
    workers_.emplace_back(&AppAnalyticsSdk::RunCheck, this, std::move(continuation), result_.load(),
                          delay_);
}

void AppAnalyticsSdk::WaitForDependencyChecks() {
    for (auto& worker : workers_)
        if (worker.joinable()) worker.join();
    workers_.clear();
    // No due time is later than max(), so waiting checks are answered whatever their delay. When
    // the destructor gets here the list is already empty.
    Poll(Clock::time_point::max());
}

void AppAnalyticsSdk::Poll(Clock::time_point now) {
    // A continuation may start another check, so the list is walked by index and the due
    // ones are taken out before any runs.
    std::vector<PendingCheck> due;
    for (std::size_t i = 0; i < pending_.size();) {
        if (pending_[i].due <= now) {
            due.push_back(std::move(pending_[i]));
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (const PendingCheck& check : due) Answer(check.continuation, check.status);
}

void AppAnalyticsSdk::RunCheck(DependencyContinuation continuation, DependencyStatus status,
                               std::chrono::milliseconds delay) {
    {
        std::unique_lock lock(stopMutex_);
        // True means the destructor asked to stop, and the continuation is dropped; false means
        // the delay ran out in full. The predicate also absorbs spurious wake-ups.
        if (stopSignal_.wait_for(lock, delay, [this] { return stopping_; })) return;
    }
    Answer(continuation, status);
}

void AppAnalyticsSdk::Answer(const DependencyContinuation& continuation, DependencyStatus status) {
    recorder_.Record("dependency_status", {{"status", StatusName(status)}});
    if (continuation) continuation(status);
}

void AppAnalyticsSdk::ObtainDefaultApp() {
    appReady_ = true;
    recorder_.Record("default_app");
}

void AppAnalyticsSdk::LogEvent(const std::string& name, const std::string& parameterName,
                               std::int64_t value) {
    // With collection off the event reaches neither memory nor the journal. Otherwise ("level_up",
    // "level", 3) is stored with parameters {"level": 3}.
    if (!collectionEnabled_) return;
    recorder_.Record(name, {{"parameters", {{parameterName, value}}}});
}

const char* AppAnalyticsSdk::StatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

}  // namespace engine::sdk
