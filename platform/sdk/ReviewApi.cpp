/*
 * Simulates a store's review flow in two steps driven by Update. A request waits out its delay,
 * then is answered with a token; launching with that token opens a dialog, and answering the
 * dialog produces the launch result. No callback runs inside the call that caused it: results go
 * to a shared queue that Update empties.
 */
#include "platform/sdk/ReviewApi.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"

namespace engine::sdk {

void ReviewApi::RequestReview(RequestCallback callback) {
    ++requestCount_;
    requests_.push_back({options_.requestDelay, std::move(callback)});
}

void ReviewApi::LaunchReview(const ReviewFlowInfo& info, LaunchCallback callback) {
    // Each successful request overwrites issued_, so once ids 1 and 2 have been handed out,
    // launching with 1 is refused.
    if (!issued_ || issued_->id != info.id)
        return AnswerLaunchNextFrame(false, "Invalid review flow info", std::move(callback));
    if (dialog_)
        return AnswerLaunchNextFrame(false, "A review flow is already showing",
                                     std::move(callback));
    if (options_.launchFails)
        return AnswerLaunchNextFrame(false, options_.launchError, std::move(callback));
    // The token is spent only here, so a launch refused above leaves it usable for another try.
    issued_.reset();
    dialog_ = ReviewDialog{};
    dialogCallback_ = std::move(callback);
}

void ReviewApi::AnswerReview(bool submitted) {
    if (!dialog_) {
        Log::Warning("ReviewApi: AnswerReview with no review dialog on screen");
        return;
    }
    dialog_.reset();
    lastAnswer_ = submitted;
    AnswerLaunchNextFrame(true, "", std::exchange(dialogCallback_, nullptr));
}

void ReviewApi::Update(float unscaledDt) {
    AnswerRequests(std::max(0.f, unscaledDt));
    if (dialog_ && options_.autoAnswer) AnswerReview(*options_.autoAnswer);
    // Draining comes last, so answers queued above arrive in this same Update. Taking the queue
    // out first lets a callback queue more events without disturbing the loop; those wait for the
    // next Update.
    auto due = std::exchange(queue_, {});
    for (auto& event : due) event();
}

void ReviewApi::AnswerRequests(float dt) {
    for (auto& request : requests_) request.secondsLeft -= dt;
    // Waiting requests move to the front and due ones to the back, both in their original order,
    // so ids follow the order of asking.
    auto due = std::stable_partition(requests_.begin(), requests_.end(),
                                     [](const PendingRequest& r) { return r.secondsLeft > 0; });
    for (auto it = due; it != requests_.end(); ++it) {
        std::optional<ReviewFlowInfo> info;
        if (!options_.requestFails) {
            info = ReviewFlowInfo{nextId_++};
            issued_ = info;
        }
        const bool ok = info.has_value();
        const std::string error = ok ? "" : options_.requestError;
        queue_.push_back([callback = std::move(it->callback), ok, error, info] {
            if (callback) callback(ok, error, info);
        });
    }
    requests_.erase(due, requests_.end());
}

void ReviewApi::AnswerLaunchNextFrame(bool ok, std::string error, LaunchCallback callback) {
    queue_.push_back([callback = std::move(callback), ok, error = std::move(error)] {
        if (callback) callback(ok, error);
    });
}

}  // namespace engine::sdk
