#pragma once
#include <string>

namespace engine {

// How the window opens. Without a size it opens at the 720 x 1280 reference
// frame, scaled down to fit the screen.
struct SdlOptions {
    std::string title = "Loopway";
    int width = 0;  // 0: the reference frame fitted to the screen
    int height = 0;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    bool hidden = false;  // tests draw into a window nobody sees
    // Draw each frame into a texture first, so that a screenshot can be taken after it
    // was shown. Off in the browser: switching WebGL's render target makes it wait for
    // the previous frame to finish, most of a frame's time there.
    bool frameTexture = true;
};

}  // namespace engine
