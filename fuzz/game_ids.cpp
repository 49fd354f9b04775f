// The identifier file (assets/GameIdsFile.json) on any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/GameIDs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto ids = GameIDs::Parse(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!ids) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    for (const char* platform : {"Android", "IOS", ""}) {
        if (const IDs* record = ids->Find(platform); record && record->platform != platform)
            __builtin_trap();
    }
    return 0;
}
