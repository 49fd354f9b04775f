#pragma once
#include <memory>

#include "platform/sdk/SdkHub.h"

// Where the service managers reach the outside SDKs. The app installs the hub it built from
// its options; without one, a quiet in-memory hub is made on first use.
class ServiceSdks {
public:
    static engine::sdk::SdkHub& Hub();
    // The installed hub or null; never creates one (for clean-up paths).
    static engine::sdk::SdkHub* Current();
    static void Install(std::shared_ptr<engine::sdk::SdkHub> hub);
    static void Reset();

private:
    static std::shared_ptr<engine::sdk::SdkHub>& Slot();
};
