#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::sdk {

struct ReviewOptions {
    float requestDelay = 0.3f;  // seconds before a review-flow request answers
    bool requestFails = false;
    std::string requestError = "Review service unavailable";
    bool launchFails = false;
    std::string launchError = "Review flow could not be launched";
    // When set, an open dialog answers itself on the next Update (headless runs).
    std::optional<bool> autoAnswer;
};

// The token a successful request hands back; it launches one dialog.
struct ReviewFlowInfo {
    int id = 0;
};

// The rating dialog on screen; the window draws it and the player answers it.
struct ReviewDialog {
    std::string title = "Rate this app";
};

// A simulated store in-app review API: request a flow, then launch it as a small dialog.
// Callbacks run on the main thread, from Update.
class ReviewApi {
public:
    using RequestCallback = std::function<void(bool ok, const std::string& errorMessage,
                                               std::optional<ReviewFlowInfo> info)>;
    using LaunchCallback = std::function<void(bool ok, const std::string& errorMessage)>;

    explicit ReviewApi(ReviewOptions options = {}) : options_(std::move(options)) {}

    void RequestReview(RequestCallback callback);
    // Shows the dialog; the callback runs once it is answered. As with real stores, the
    // result says only whether the flow ran, not whether the player rated.
    void LaunchReview(const ReviewFlowInfo& info, LaunchCallback callback);

    const std::optional<ReviewDialog>& dialog() const { return dialog_; }
    // The player's answer: true = submitted, false = dismissed.
    void AnswerReview(bool submitted);
    std::optional<bool> lastAnswer() const { return lastAnswer_; }
    int requestCount() const { return requestCount_; }

    ReviewOptions& options() { return options_; }
    void Update(float unscaledDt);

private:
    struct PendingRequest {
        float secondsLeft = 0;
        RequestCallback callback;
    };

    void AnswerRequests(float dt);
    void AnswerLaunchNextFrame(bool ok, std::string error, LaunchCallback callback);

    ReviewOptions options_;
    std::vector<PendingRequest> requests_;
    std::optional<ReviewFlowInfo> issued_;  // the one token that may launch
    std::optional<ReviewDialog> dialog_;
    LaunchCallback dialogCallback_;
    std::vector<std::function<void()>> queue_;
    std::optional<bool> lastAnswer_;
    int requestCount_ = 0;
    int nextId_ = 1;
};

}  // namespace engine::sdk
