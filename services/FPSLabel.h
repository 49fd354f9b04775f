#pragma once
#include <array>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/GuiContext.h"
#include "platform/ui/Rect.h"

// A draggable frame-rate label drawn by the immediate-mode GUI. Double-click it to switch
// milliseconds (primary) or its colour (secondary); scroll over it to resize; a middle
// double-click puts it back.
class FPSLabel : public engine::Component {
public:
    static constexpr float LABEL_OFFSET_Y = 20.f;
    static constexpr float HEIGHT_PERCENTAGE = 0.05f;
    static constexpr float kScreenHeight = 1280.f;
    const glm::vec2 LABEL_OFFSET{20.f, 20.f};
    const std::array<glm::vec4, 5> LABEL_COLORS{glm::vec4{1, 1, 1, 1}, glm::vec4{0, 0, 1, 1},
                                                glm::vec4{1, 0, 0, 1}, glm::vec4{0, 1, 0, 1},
                                                glm::vec4{0, 0, 0, 1}};

    bool m_ShowLabel = true;
    bool m_ShowMSec = true;
    float m_HeightPercentage = HEIGHT_PERCENTAGE;
    float m_DeltaTime = 0;
    int m_ColorIndex = 0;
    std::string m_LabelText;
    engine::Rect m_WindowRect{20.f, 20.f, 0.f, 0.f};
    engine::GUIStyle m_LabelStyle;

    // The label's reaction to one GUI event (after the window has seen it).
    void HandleEvent(const engine::GuiEvent& event);
    std::string FormatText() const;

    void Awake() override;
    void Update() override;
    void OnGUI() override;

private:
    void NextColor();
    void ResetPlacement();
};
