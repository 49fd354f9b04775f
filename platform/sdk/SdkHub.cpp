/*
 * Wires the SDKs around one shared journal, built first because three of them receive it, and each
 * frame advances mediation, then review, then polls app analytics.
 */
#include "platform/sdk/SdkHub.h"

namespace engine::sdk {

SdkHub::SdkHub(const SdkHubOptions& options)
    : journal_(std::make_shared<AnalyticsJournal>(options.dataFolder)),
      mediation_(options.ads),
      gameAnalytics_(journal_),
      appAnalytics_(journal_, options.workerThreads),
      attribution_(journal_),
      review_(options.review),
      console_(options.consoleCapacity) {}

void SdkHub::Update(float unscaledDt) {
    mediation_.Update(unscaledDt);
    review_.Update(unscaledDt);
    appAnalytics_.Poll();
}

}  // namespace engine::sdk
