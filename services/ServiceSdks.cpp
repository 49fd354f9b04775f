/*
 * Keeps one hub for the whole process in a single slot that the other methods share. A reference
 * from Hub stays valid only while something still owns that hub, since Install and Reset drop the
 * slot's share.
 */
#include "services/ServiceSdks.h"

engine::sdk::SdkHub& ServiceSdks::Hub() {
    auto& hub = Slot();
    if (!hub) hub = std::make_shared<engine::sdk::SdkHub>();
    return *hub;
}

engine::sdk::SdkHub* ServiceSdks::Current() {
    return Slot().get();
}

void ServiceSdks::Install(std::shared_ptr<engine::sdk::SdkHub> hub) {
    Slot() = std::move(hub);
}

void ServiceSdks::Reset() {
    Slot().reset();
}

std::shared_ptr<engine::sdk::SdkHub>& ServiceSdks::Slot() {
    static std::shared_ptr<engine::sdk::SdkHub> hub;
    return hub;
}
