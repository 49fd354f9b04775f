#pragma once
#include <string>

namespace engine {

// How the window opens. The portrait reference frame is 720 x 1280; a
// 540 x 960 window fits it on most desktop screens.
struct SdlOptions {
    std::string title = "Loopway";
    int width = 540;
    int height = 960;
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
