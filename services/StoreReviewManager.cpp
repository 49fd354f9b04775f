#include "services/StoreReviewManager.h"

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "services/ServiceSdks.h"

namespace {

// Outlives the manager: the store may answer after the routine is gone.
struct Answer {
    bool done = false;
    bool ok = false;
    std::optional<engine::sdk::ReviewFlowInfo> info;
};

}  // namespace

void StoreReviewManager::RateUs() {
    if (engine().store().GetInt(kRateUsKey) == 1) return;
    _reviewManager = &ServiceSdks::Hub().review();
    StartCoroutine(RequestReview());
    // Marked before anything is asked, so a failed or unanswered request is never repeated.
    engine().store().SetInt(kRateUsKey, 1);
}

engine::Routine StoreReviewManager::RequestReview() {
    co_await engine::WaitForSeconds{0.1f};
    auto request = std::make_shared<Answer>();
    _reviewManager->RequestReview(
        [request](bool ok, const std::string&, std::optional<engine::sdk::ReviewFlowInfo> info) {
            request->done = true;
            request->ok = ok;
            request->info = info;
        });
    // Named awaitables: g++ 12 destroys a temporary one twice inside co_await.
    engine::WaitUntil requestAnswered{[request] { return request->done; }};
    co_await requestAnswered;
    if (!request->ok || !request->info) co_return;

    _playReviewInfo = request->info;
    auto launch = std::make_shared<Answer>();
    _reviewManager->LaunchReview(*_playReviewInfo,
                                 [launch](bool, const std::string&) { launch->done = true; });
    engine::WaitUntil launchAnswered{[launch] { return launch->done; }};
    co_await launchAnswered;
    _playReviewInfo.reset();
}
