/*
 * Maps layer numbers and names to bit masks through one name table that the whole process shares.
 * The table is built on first use, and SetLayerName and ResetLayerNames change it for every later
 * lookup. Masks are plain ints, so one built from names keeps its bits when a name later moves to
 * another layer.
 */
#include "platform/physics/LayerMask.h"

#include <array>

#include "platform/core/Log.h"

namespace engine {

namespace {

using NameTable = std::array<std::string, LayerMask::kLayerCount>;

NameTable BuiltInNames() {
    NameTable names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

NameTable& Names() {
    static NameTable names = BuiltInNames();
    return names;
}

bool InRange(int layer) {
    return layer >= 0 && layer < LayerMask::kLayerCount;
}

}  // namespace

int LayerMask::GetMask(std::initializer_list<int> layers) {
    int mask = 0;
    // The unsigned shift lets layer 31 reach the top bit. Layers {0, 2, 40} give 1 | 4 = 5, as 40
    // is skipped.
    for (int layer : layers)
        if (InRange(layer)) mask |= static_cast<int>(1u << layer);
    return mask;
}

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    int mask = 0;
    for (std::string_view name : layerNames) {
        const int layer = NameToLayer(std::string(name));
        if (layer >= 0) mask |= static_cast<int>(1u << layer);
    }
    return mask;
}

int LayerMask::NameToLayer(const std::string& name) {
    // Unnamed layers hold empty strings, so without this an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    const NameTable& names = Names();
    for (int i = 0; i < kLayerCount; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (!InRange(layer)) return {};
    return Names()[static_cast<size_t>(layer)];
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (!InRange(layer)) {
        Log::Error("Layer " + std::to_string(layer) + " is out of range 0..31; name '" + name +
                   "' not set");
        return;
    }
    Names()[static_cast<size_t>(layer)] = std::move(name);
}

void LayerMask::ResetLayerNames() {
    Names() = BuiltInNames();
}

}  // namespace engine
