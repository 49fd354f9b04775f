#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// A set of the 32 object layers as bits, plus the table of layer names.
// Usable as a field type: it converts to and from the plain int mask.
struct LayerMask {
    static constexpr int kLayerCount = 32;
    static constexpr int Everything = ~0;
    static constexpr int Nothing = 0;
    // What a ray cast with "the default layers" tests: all but "Ignore Raycast".
    static constexpr int DefaultRaycastLayers = ~(1 << 2);

    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount &&
               (static_cast<unsigned>(value) & (1u << layer)) != 0;
    }

    // Layers out of range (or unknown names) are left out.
    static int GetMask(std::initializer_list<int> layers);
    static int GetMask(std::initializer_list<std::string_view> layerNames);

    // -1 for a name no layer carries.
    static int NameToLayer(const std::string& name);
    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Game layers are named by code at start-up; an empty name frees the layer.
    static void SetLayerName(int layer, std::string name);
    // Back to the built-in names only.
    static void ResetLayerNames();
};

}  // namespace engine
