/*
 * Keeps one shared instance through the service helpers: Awake claims the pointer and OnDestroy
 * releases it. Awake does not start tracking; that waits for Initialize, which then logs a line.
 */
#include "services/AirbridgeManager.h"

#include "services/ServiceAgent.h"
#include "services/ServiceSdks.h"
#include "services/ZorbelSdkManager.h"

AirbridgeManager* AirbridgeManager::_instance = nullptr;

AirbridgeManager* AirbridgeManager::Agent() {
    return FindOrCreateService(_instance, "AirbridgeManager");
}

void AirbridgeManager::Awake() {
    ClaimServiceInstance(_instance, *this);
}

void AirbridgeManager::OnDestroy() {
    ReleaseServiceInstance(_instance, *this);
}

void AirbridgeManager::Initialize() {
    ServiceSdks::Hub().attribution().StartTracking();
    ZorbelSdkManager::WriteLog(":* Airbridge Initialized!");
}
