#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/AnalyticsRecorder.h"

namespace engine::sdk {

// A simulated install-attribution SDK. The app token is a secret: only whether it was set
// is kept.
class AttributionSdk {
public:
    explicit AttributionSdk(std::shared_ptr<AnalyticsJournal> journal = nullptr);

    void Configure(const std::string& appName, const std::string& appToken);
    const std::string& appName() const { return appName_; }
    bool hasAppToken() const { return hasAppToken_; }

    // May be called again; each call is recorded.
    void StartTracking();
    bool isTracking() const { return tracking_; }
    void TrackEvent(const std::string& category);

    std::vector<nlohmann::json> events() const { return recorder_.events(); }
    std::vector<nlohmann::json> events(const std::string& event) const {
        return recorder_.events(event);
    }

private:
    AnalyticsRecorder recorder_;
    std::string appName_;
    bool hasAppToken_ = false;
    bool tracking_ = false;
};

}  // namespace engine::sdk
