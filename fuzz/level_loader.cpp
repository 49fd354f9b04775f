// The level loader on any text: it either refuses with the file, field and reason, or hands
// back a level; it never crashes, hangs or reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/LevelData.h"
#include "platform/resources/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Resources resources;
    resources.AddText("levels/level1", std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    const auto level = LoadLevel(resources, "levels/level1", &error);
    if (!level && error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
