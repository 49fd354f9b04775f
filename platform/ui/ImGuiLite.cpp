/*
 * Free functions that forward to the current engine's GuiContext, looked up anew on every call, so
 * events, grabs and draw commands live there.
 */
#include "platform/ui/ImGuiLite.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UISystem.h"

namespace engine::GUI {

namespace {

// Calls made with no engine alive go to a context nobody draws.
GuiContext& Context() {
    if (Engine* engine = Engine::Current()) return engine->ui().gui();
    // Static, so the references CurrentEvent and Commands return stay valid after the call.
    static GuiContext orphan;
    static bool warned = false;
    if (!warned) {
        Log::Warning("GUI called with no engine running; nothing is drawn");
        warned = true;
    }
    return orphan;
}

}  // namespace

void Label(Rect rect, const std::string& text, int fontSize) {
    GUIStyle style;
    style.fontSize = fontSize;
    Context().Label(rect, text, style);
}

void Label(Rect rect, const std::string& text, const GUIStyle& style) {
    Context().Label(rect, text, style);
}

bool Button(Rect rect, const std::string& text) {
    return Context().Button(rect, text);
}

// The moved rectangle is returned but not stored: pass it back in on the next frame, or the window
// loses the movement.
Rect Window(int id, Rect rect, const WindowFunction& contents, const std::string& title) {
    return Context().Window(id, rect, contents, title);
}

Rect Window(int id, Rect rect, const std::string& title) {
    const WindowFunction titleBar = [width = rect.width](int) {
        // The area is relative to the window, hence the 0, 0. A window at (50, 40) that is 300
        // wide is grabbed by a press between (50, 40) and (350, 60).
        DragWindow(Rect(0, 0, width, kTitleBarHeight));
    };
    return Context().Window(id, rect, titleBar, title);
}

void DragWindow(Rect area) {
    Context().DragWindow(area);
}
void DragWindow() {
    Context().DragWindow();
}

glm::vec2 CalcSize(const std::string& text, int fontSize) {
    return Context().CalcSize(text, fontSize);
}

GuiEvent& CurrentEvent() {
    return Context().currentEvent();
}
const std::vector<GuiCommand>& Commands() {
    return Context().commands();
}

}  // namespace engine::GUI
