#pragma once

namespace engine {

// The HUD's reference frame, whatever the window or device: 720 x 1280
// pixels, origin top left, y down. HUD world positions are in these units.
struct Screen {
    static constexpr int width = 720;
    static constexpr int height = 1280;
};

}  // namespace engine
