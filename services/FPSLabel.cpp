/*
 * Keeps a smoothed frame time in Update and turns it into text in a draggable window in OnGUI.
 * Each OnGUI pass refreshes the font size, text and window rectangle, lets the window see the
 * current event first, and only then passes that event to HandleEvent. What HandleEvent changes
 * (unit, colour, size, position) therefore shows from the next pass on.
 */
#include "services/FPSLabel.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/ImGuiLite.h"

namespace {
constexpr int kPrimary = 0;
constexpr int kSecondary = 1;
constexpr int kMiddle = 2;
}  // namespace

void FPSLabel::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    m_LabelStyle = engine::GUIStyle{};
    m_LabelStyle.alignment = engine::Alignment::UpperLeft;
    m_LabelStyle.textColor = LABEL_COLORS[static_cast<size_t>(m_ColorIndex)];
    m_WindowRect.x = LABEL_OFFSET.x;
    m_WindowRect.y = LABEL_OFFSET.y;
    m_HeightPercentage = HEIGHT_PERCENTAGE;
}

// Each frame moves the average a tenth of the way to the newest frame time: from 0.020 s, one
// 0.030 s frame gives 0.021 s.
void FPSLabel::Update() {
    // Smoothed in real time, so a slowed game still shows the true frame rate.
    m_DeltaTime += (engine().time().unscaledDeltaTime() - m_DeltaTime) * 0.1f;
    const engine::Input& input = engine().input();
    // Either button may complete the pair: one must go down while the other is held.
    if ((input.GetMouseButtonDown(kPrimary) && input.GetMouseButton(kSecondary)) ||
        (input.GetMouseButtonDown(kSecondary) && input.GetMouseButton(kPrimary)))
        m_ShowLabel = !m_ShowLabel;
}

// An average of 0.02 s reads "20.0 ms (50 fps)", or "50 fps" with milliseconds off.
std::string FPSLabel::FormatText() const {
    const float fps = 1.f / m_DeltaTime;
    if (m_ShowMSec) return fmt::format("{:.1f} ms ({:.0f} fps)", m_DeltaTime * 1000.f, fps);
    return fmt::format("{:.0f} fps", fps);
}

void FPSLabel::OnGUI() {
    if (!m_ShowLabel) return;
    // The default 0.05 of 1280 gives size 64; the cast drops any fraction.
    m_LabelStyle.fontSize = static_cast<int>(m_HeightPercentage * kScreenHeight);
    m_LabelText = FormatText();
    const glm::vec2 size = engine::GUI::CalcSize(m_LabelText, m_LabelStyle.fontSize);
    m_WindowRect.width = size.x + 5.f;
    m_WindowRect.height = size.y + LABEL_OFFSET_Y + 5.f;
    // Storing the returned rectangle keeps a dragged position; only width and height are
    // recomputed per pass.
    m_WindowRect = engine::GUI::Window(
        0, m_WindowRect,
        [this](int) {
            engine::GUI::Label({0, LABEL_OFFSET_Y, m_WindowRect.width, m_WindowRect.height},
                               m_LabelText, m_LabelStyle);
            engine::GUI::DragWindow();
        },
        "");
    HandleEvent(engine::GUI::CurrentEvent());
}

void FPSLabel::HandleEvent(const engine::GuiEvent& event) {
    const bool inside = m_WindowRect.Contains(event.mousePosition);
    // The window has already consumed the press, so `type` reads Used and only `rawType` still
    // tells that it was a mouse-down.
    if (event.type == engine::GuiEventType::Used &&
        event.rawType == engine::GuiEventType::MouseDown && event.clickCount == 2 && inside) {
        if (event.button == kPrimary) m_ShowMSec = !m_ShowMSec;
        if (event.button == kSecondary) NextColor();
        return;
    }
    // There is no `inside` test here, so the reset works wherever the pointer is.
    if (event.rawType == engine::GuiEventType::MouseDown && event.button == kMiddle &&
        event.clickCount == 2) {
        ResetPlacement();
        return;
    }
    if (event.rawType == engine::GuiEventType::ScrollWheel && inside) {
        if (event.delta.y < 0) m_HeightPercentage += 0.01f;
        if (event.delta.y > 0) m_HeightPercentage -= 0.01f;
        // Keeps the font size between 25 and 320.
        m_HeightPercentage = std::clamp(m_HeightPercentage, 0.02f, 0.25f);
    }
}

void FPSLabel::NextColor() {
    // Wraps from the last colour, index 4, back to 0.
    m_ColorIndex = (m_ColorIndex + 1) % static_cast<int>(LABEL_COLORS.size());
    m_LabelStyle.textColor = LABEL_COLORS[static_cast<size_t>(m_ColorIndex)];
}

void FPSLabel::ResetPlacement() {
    m_HeightPercentage = HEIGHT_PERCENTAGE;
    m_WindowRect.x = LABEL_OFFSET.x;
    m_WindowRect.y = LABEL_OFFSET.y;
}
