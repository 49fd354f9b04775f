#include "platform/ui/GuiContext.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace engine {

namespace {

// Events held back for later frames; beyond this the oldest are dropped so a
// stalled GUI cannot build an ever longer backlog.
constexpr size_t kMaxQueuedEvents = 64;

// Without a backend's font: DejaVu Sans averages a little over half an em
// per character, and a line is about 1.2 em.
glm::vec2 ApproximateTextSize(const std::string& text, int fontSize) {
    size_t longest = 0, current = 0, lines = 1;
    for (unsigned char c : text) {
        if (c == '\n') {
            longest = std::max(longest, current);
            current = 0;
            ++lines;
        } else if ((c & 0xC0) != 0x80) {  // count code points, not UTF-8 bytes
            ++current;
        }
    }
    longest = std::max(longest, current);
    const float em = static_cast<float>(std::max(fontSize, 0));
    return {0.6f * em * static_cast<float>(longest), 1.2f * em * static_cast<float>(lines)};
}

GuiEvent MakeEvent(GuiEventType type, int button, glm::vec2 position) {
    GuiEvent e;
    e.type = e.rawType = type;
    e.button = button;
    e.mousePosition = position;
    return e;
}

}  // namespace

GuiContext::GuiContext() : measure_(ApproximateTextSize) {}

void GuiContext::BeginFrame(const Input& input) {
    EndStaleGrabs();
    // The frame that ends had no GUI pass: nothing of the GUI is drawn now.
    if (passFrame_ != frame_) commands_.clear();
    ++frame_;
    QueuePointer(input);
    if (queue_.empty()) {
        current_ = MakeEvent(GuiEventType::None, 0, input.mousePosition());
        return;
    }
    current_ = queue_.front();
    queue_.pop_front();
}

// A grab whose owner stopped drawing never sees its release; the release of
// the primary button ends it anyway.
void GuiContext::EndStaleGrabs() {
    if (current_.rawType != GuiEventType::MouseUp || current_.button != 0) return;
    hotControl_ = 0;
    draggedWindow_ = -1;
}

void GuiContext::QueuePointer(const Input& input) {
    const glm::vec2 pos = input.mousePosition();
    bool wentDown = false;
    for (int b = 0; b < Input::kButtons; ++b) {
        if (!input.GetMouseButtonDown(b)) continue;
        GuiEvent e = MakeEvent(GuiEventType::MouseDown, b, pos);
        e.clickCount = input.clickCount();
        Queue(e);
        wentDown = true;
    }
    if (!wentDown && pointerSeen_ && pos != lastPointer_) {
        for (int b = 0; b < Input::kButtons; ++b) {
            if (!input.GetMouseButton(b)) continue;
            GuiEvent e = MakeEvent(GuiEventType::MouseDrag, b, pos);
            e.delta = pos - lastPointer_;
            Queue(e);
            break;
        }
    }
    for (int b = 0; b < Input::kButtons; ++b)
        if (input.GetMouseButtonUp(b)) Queue(MakeEvent(GuiEventType::MouseUp, b, pos));
    const glm::vec2 scroll = input.mouseScrollDelta();
    if (scroll != glm::vec2(0.f)) {
        // Input keeps the wheel's sign (+y away from the user); GUI events
        // count +y as scrolling down.
        GuiEvent e = MakeEvent(GuiEventType::ScrollWheel, 0, pos);
        e.delta = {scroll.x, -scroll.y};
        Queue(e);
    }
    lastPointer_ = pos;
    pointerSeen_ = true;
}

void GuiContext::Queue(GuiEvent event) {
    if (event.type == GuiEventType::MouseDrag && !queue_.empty()) {
        GuiEvent& last = queue_.back();
        if (last.type == GuiEventType::MouseDrag && last.button == event.button) {
            last.delta += event.delta;
            last.mousePosition = event.mousePosition;
            return;
        }
    }
    if (queue_.size() >= kMaxQueuedEvents) queue_.pop_front();
    queue_.push_back(event);
}

void GuiContext::BeginPass() {
    commands_.clear();
    windows_.clear();
    nextControlId_ = 0;
    passFrame_ = frame_;
}

void GuiContext::EnsurePass() {
    if (passFrame_ != frame_) BeginPass();
}

Rect GuiContext::ToScreen(Rect local) const {
    if (windows_.empty()) return local;
    const Rect& w = windows_.back().rect;
    return Rect(local.x + w.x, local.y + w.y, local.width, local.height);
}

void GuiContext::Label(Rect rect, const std::string& text, const GUIStyle& style) {
    EnsurePass();
    GuiCommand c;
    c.kind = GuiCommand::Kind::Label;
    c.rect = ToScreen(rect);
    c.text = text;
    c.fontSize = style.fontSize;
    c.color = style.textColor;
    c.alignment = style.alignment;
    commands_.push_back(std::move(c));
}

// Clicks on release over the button it was pressed on, like the HUD buttons.
bool GuiContext::Button(Rect rect, const std::string& text) {
    EnsurePass();
    const int id = ++nextControlId_;
    const Rect screen = ToScreen(rect);
    GuiEvent& e = current_;
    bool clicked = false;
    if (e.type == GuiEventType::MouseDown && e.button == 0 && screen.Contains(e.mousePosition)) {
        hotControl_ = id;
        e.Use();
    } else if (e.type == GuiEventType::MouseUp && e.button == 0 && hotControl_ == id) {
        hotControl_ = 0;
        clicked = screen.Contains(e.mousePosition);
        e.Use();
    }
    GuiCommand c;
    c.kind = GuiCommand::Kind::Button;
    c.rect = screen;
    c.text = text;
    c.alignment = Alignment::MiddleCenter;
    c.held = hotControl_ == id;
    commands_.push_back(std::move(c));
    return clicked;
}

void GuiContext::FollowDrag(int id, Rect& rect) {
    if (draggedWindow_ != id) return;
    GuiEvent& e = current_;
    if (e.type == GuiEventType::MouseDrag && e.button == 0) {
        rect.x += e.delta.x;
        rect.y += e.delta.y;
        e.Use();
    } else if (e.type == GuiEventType::MouseUp && e.button == 0) {
        draggedWindow_ = -1;
        e.Use();
    }
}

Rect GuiContext::Window(int id, Rect rect, const WindowFunction& contents,
                        const std::string& title) {
    EnsurePass();
    if (!windows_.empty()) {
        Log::Error("GUI.Window: windows cannot be nested (window " + std::to_string(id) + ")");
        return rect;
    }
    FollowDrag(id, rect);
    GuiCommand c;
    c.kind = GuiCommand::Kind::Window;
    c.rect = rect;
    c.text = title;
    c.alignment = Alignment::UpperCenter;
    commands_.push_back(std::move(c));

    windows_.push_back({id, rect});
    if (contents) contents(id);
    windows_.pop_back();

    // A press inside a window belongs to it, whatever the controls did with it.
    GuiEvent& e = current_;
    if (e.type == GuiEventType::MouseDown && rect.Contains(e.mousePosition)) e.Use();
    return rect;
}

void GuiContext::DragWindow(Rect area) {
    if (windows_.empty()) return;
    const OpenWindow& w = windows_.back();
    GuiEvent& e = current_;
    if (e.type != GuiEventType::MouseDown || e.button != 0) return;
    if (!ToScreen(area).Contains(e.mousePosition)) return;
    draggedWindow_ = w.id;
    e.Use();
}

void GuiContext::DragWindow() {
    if (windows_.empty()) return;
    const Rect& r = windows_.back().rect;
    DragWindow(Rect(0, 0, r.width, r.height));
}

glm::vec2 GuiContext::CalcSize(const std::string& text, int fontSize) const {
    return measure_(text, fontSize);
}

void GuiContext::SetTextMeasure(TextMeasure measure) {
    measure_ = measure ? std::move(measure) : TextMeasure(ApproximateTextSize);
}

}  // namespace engine
