#include "services/SdkHubTicker.h"

#include "platform/core/Engine.h"
#include "services/ServiceSdks.h"

void SdkHubTicker::Update() {
    ServiceSdks::Hub().Update(engine().time().unscaledDeltaTime());
}
