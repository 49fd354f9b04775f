#pragma once
#include <string>
#include <vector>

#include "platform/ui/GuiContext.h"
#include "platform/ui/Rect.h"

namespace engine {

// The immediate-mode GUI for diagnostics, called from a component's OnGUI.
// Each call draws one control for this frame and may take this frame's input
// event (GUI::CurrentEvent()); a taken event is not seen by later controls.
// It works on the current engine's UI; rectangles are screen rectangles,
// except inside a window's contents, where they are relative to its top left.
namespace GUI {

inline constexpr float kTitleBarHeight = GuiContext::kTitleBarHeight;
using WindowFunction = GuiContext::WindowFunction;

void Label(Rect rect, const std::string& text, int fontSize = 24);
void Label(Rect rect, const std::string& text, const GUIStyle& style);
// True on the frame the primary button is released over it after a press on it.
bool Button(Rect rect, const std::string& text);

// Draws a window and runs its contents; returns its rectangle, moved when it
// is being dragged. Contents place controls first and a drag area last, so
// the controls take their events before the drag area does.
Rect Window(int id, Rect rect, const WindowFunction& contents, const std::string& title);
// A window with no contents, dragged by its title bar.
Rect Window(int id, Rect rect, const std::string& title);
// Inside a window's contents: pressing in `area` (window coordinates) drags the window.
void DragWindow(Rect area);
void DragWindow();

glm::vec2 CalcSize(const std::string& text, int fontSize);
GuiEvent& CurrentEvent();
// What the latest GUI pass drew, in order; the backend draws it until the next pass.
const std::vector<GuiCommand>& Commands();

}  // namespace GUI
}  // namespace engine
