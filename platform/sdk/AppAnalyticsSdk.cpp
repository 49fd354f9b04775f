#include "platform/sdk/AppAnalyticsSdk.h"

namespace engine::sdk {

AppAnalyticsSdk::AppAnalyticsSdk(std::shared_ptr<AnalyticsJournal> journal)
    : recorder_("app_analytics", std::move(journal)) {}

AppAnalyticsSdk::~AppAnalyticsSdk() {
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    WaitForDependencyChecks();
}

void AppAnalyticsSdk::CheckAndFixDependencies(DependencyContinuation continuation) {
    recorder_.Record("dependency_check");
    workers_.emplace_back(&AppAnalyticsSdk::RunCheck, this, std::move(continuation), result_.load(),
                          delay_);
}

void AppAnalyticsSdk::WaitForDependencyChecks() {
    for (auto& worker : workers_)
        if (worker.joinable()) worker.join();
    workers_.clear();
}

void AppAnalyticsSdk::RunCheck(DependencyContinuation continuation, DependencyStatus status,
                               std::chrono::milliseconds delay) {
    {
        std::unique_lock lock(stopMutex_);
        if (stopSignal_.wait_for(lock, delay, [this] { return stopping_; })) return;
    }
    recorder_.Record("dependency_status", {{"status", StatusName(status)}});
    if (continuation) continuation(status);
}

void AppAnalyticsSdk::ObtainDefaultApp() {
    appReady_ = true;
    recorder_.Record("default_app");
}

void AppAnalyticsSdk::LogEvent(const std::string& name, const std::string& parameterName,
                               std::int64_t value) {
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
