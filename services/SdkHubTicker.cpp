#include "services/SdkHubTicker.h"

#include "platform/core/Engine.h"
#include "services/ServiceSdks.h"

void SdkHubTicker::Update() {
    engine::sdk::SdkHub& hub = ServiceSdks::Hub();
    hub.Update(engine().time().unscaledDeltaTime());
    // A full-screen advert covers the game as a phone's advert screen does: the game is paused
    // under it, while the SDK above goes on counting real time.
    engine().time().SetPaused(hub.mediation().activeAdvert().has_value());
}
