#pragma once
#include <optional>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"
#include "platform/sdk/ReviewApi.h"

// Asks the store for its rating dialog, at most once per installation.
class StoreReviewManager : public engine::Component {
public:
    static constexpr const char* kRateUsKey = "RateUs";

    engine::sdk::ReviewApi* _reviewManager = nullptr;  // the store's client, not owned
    std::optional<engine::sdk::ReviewFlowInfo> _playReviewInfo;

    void RateUs();

private:
    engine::Routine RequestReview();
};
