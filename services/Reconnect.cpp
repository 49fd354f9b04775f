/*
 * Closes its own panel once the InternetManager confirms the connection; otherwise the panel
 * stays.
 */
#include "services/Reconnect.h"

#include "platform/core/Engine.h"
#include "services/InternetManager.h"

void Reconnect::Retry() {
    InternetManager* watcher = engine().FindObjectOfType<InternetManager>();
    if (!watcher || !watcher->OnRetry()) return;
    engine().Destroy(gameObject());
}
