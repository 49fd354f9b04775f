#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/Alignment.h"
#include "platform/ui/Rect.h"

namespace engine {

class Input;

enum class GuiEventType { None, MouseDown, MouseUp, MouseDrag, ScrollWheel, Used };

// The input event of this frame's GUI pass. Positions are screen positions,
// also inside windows. clickCount is set on MouseDown only (2 = double click);
// delta is the drag movement, or the scroll with +y meaning down (towards the
// user). A control that takes the event calls Use(); later controls then see
// Used, while rawType keeps what it was.
struct GuiEvent {
    GuiEventType type = GuiEventType::None;
    GuiEventType rawType = GuiEventType::None;
    int button = 0;
    int clickCount = 0;
    glm::vec2 mousePosition{0.f};
    glm::vec2 delta{0.f};

    void Use() {
        if (type != GuiEventType::None) type = GuiEventType::Used;
    }
};

struct GUIStyle {
    int fontSize = 24;
    glm::vec4 textColor{1.f};
    Alignment alignment = Alignment::UpperLeft;
};

// One thing the backend draws for the GUI, in screen space, in order.
struct GuiCommand {
    enum class Kind { Label, Button, Window };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;  // a window's title
    int fontSize = 24;
    glm::vec4 color{1.f};
    Alignment alignment = Alignment::UpperLeft;
    bool held = false;  // a button the pointer is holding down
};

// Width and height of a text at a font size, as the backend would draw it.
using TextMeasure = std::function<glm::vec2(const std::string& text, int fontSize)>;

// The state behind the immediate-mode GUI. The frame loop runs one GUI pass a
// frame, so input events are handed out one a frame: events that arrive in
// the same frame (a press and its release) wait for the following frames.
class GuiContext {
public:
    static constexpr float kTitleBarHeight = 20.f;
    using WindowFunction = std::function<void(int id)>;

    GuiContext();

    // Start of a frame, before the components' updates: turns the pointer
    // into events and picks this frame's event.
    void BeginFrame(const Input& input);
    // Start of the GUI pass: clears the command list. Called by the first
    // GUI call of a frame if nothing called it before.
    void BeginPass();

    GuiEvent& currentEvent() { return current_; }
    const std::vector<GuiCommand>& commands() const { return commands_; }

    void Label(Rect rect, const std::string& text, const GUIStyle& style);
    bool Button(Rect rect, const std::string& text);
    Rect Window(int id, Rect rect, const WindowFunction& contents, const std::string& title);
    void DragWindow(Rect area);  // in window coordinates
    void DragWindow();           // the whole window

    glm::vec2 CalcSize(const std::string& text, int fontSize) const;
    void SetTextMeasure(TextMeasure measure);

private:
    struct OpenWindow {
        int id;
        Rect rect;
    };

    void EnsurePass();
    void Queue(GuiEvent event);
    void QueuePointer(const Input& input);
    void EndStaleGrabs();
    Rect ToScreen(Rect local) const;
    void FollowDrag(int id, Rect& rect);

    std::deque<GuiEvent> queue_;
    GuiEvent current_;
    std::vector<GuiCommand> commands_;
    uint64_t frame_ = 0;
    uint64_t passFrame_ = 0;
    int nextControlId_ = 0;
    int hotControl_ = 0;      // the GUI button held down, 0 for none
    int draggedWindow_ = -1;  // the window being dragged, -1 for none
    std::vector<OpenWindow> windows_;
    glm::vec2 lastPointer_{0.f};
    bool pointerSeen_ = false;
    TextMeasure measure_;
};

}  // namespace engine
