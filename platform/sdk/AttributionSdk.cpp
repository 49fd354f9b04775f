/*
 * Records tracking calls, stamping them with state from Configure and StartTracking. Events
 * tracked before StartTracking are kept too, marked with tracking false.
 */
#include "platform/sdk/AttributionSdk.h"

namespace engine::sdk {

AttributionSdk::AttributionSdk(std::shared_ptr<AnalyticsJournal> journal)
    : recorder_("attribution", std::move(journal)) {}

void AttributionSdk::Configure(const std::string& appName, const std::string& appToken) {
    appName_ = appName;
    hasAppToken_ = !appToken.empty();
}

void AttributionSdk::StartTracking() {
    tracking_ = true;
    // Uses the latest Configure; before one, the name is empty and the flag false.
    recorder_.Record("start_tracking", {{"appName", appName_}, {"appTokenSet", hasAppToken_}});
}

void AttributionSdk::TrackEvent(const std::string& category) {
    recorder_.Record("track", {{"category", category}, {"tracking", tracking_}});
}

}  // namespace engine::sdk
