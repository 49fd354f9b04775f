/*
 * Works out what the pointer hits and what is drawn from one ordering, DrawKey, so the target
 * drawn on top is also the one that takes the press. ProcessPointer finds the topmost target,
 * drops it when a modal cover is shown and the point is off it, then passes the result to
 * RoutePrimary, which remembers the pressed button until release. The lists hold plain pointers,
 * so an object must unregister before it goes away.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <tuple>

#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PressBlocker.h"

namespace engine {

namespace {

// Where a graphic stands in the draw order; a greater key draws on top.
struct DrawKey {
    int sortingOrder = 0;
    uint64_t canvasRank = 0;
    // Compared index by index, so a parent, whose path is a prefix of its child's, draws first:
    // {1}, then {1, 0}, then {2}.
    std::vector<int> path;  // sibling indices from the sorting canvas down
    int componentIndex = 0;

    bool operator<(const DrawKey& o) const {
        return std::tie(sortingOrder, canvasRank, path, componentIndex) <
               std::tie(o.sortingOrder, o.canvasRank, o.path, o.componentIndex);
    }
};

int ComponentIndex(const Graphic& graphic) {
    const auto& all = graphic.gameObject().components();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].get() == &graphic) return static_cast<int>(i);
    return 0;
}

// Only for visible graphics, which always have a sorting canvas.
DrawKey KeyOf(const Graphic& graphic) {
    const Canvas* canvas = PlaceUnderCanvases(graphic.gameObject()).sortingCanvas;
    DrawKey key;
    key.sortingOrder = canvas->sortingOrder;
    key.canvasRank = canvas->creationRank();
    const Transform* stop = &canvas->transform();
    // The canvas's own index is left out, so a graphic on the canvas object has an empty path and
    // sorts below its children. The walk goes from the leaf up, hence the reversal after it.
    for (const Transform* t = &graphic.transform(); t && t != stop; t = t->parent())
        key.path.push_back(t->GetSiblingIndex());
    std::reverse(key.path.begin(), key.path.end());
    key.componentIndex = ComponentIndex(graphic);
    return key;
}

// The nearest enabled button on the graphic's object or above it.
Button* ButtonOf(const Graphic& graphic) {
    for (const Transform* t = &graphic.transform(); t; t = t->parent()) {
        auto* button = t->gameObject().GetComponent<Button>();
        // A disabled button is passed over and the search goes on upward.
        if (button && button->isActiveAndEnabled()) return button;
    }
    return nullptr;
}

bool InsideBlocker(const Graphic& graphic) {
    for (const Transform* t = &graphic.transform(); t; t = t->parent()) {
        auto* blocker = t->gameObject().GetComponent<PressBlocker>();
        if (blocker && blocker->isActiveAndEnabled()) return true;
    }
    return false;
}

bool IsOnOrBelow(const Graphic& graphic, const Transform& root) {
    for (const Transform* t = &graphic.transform(); t; t = t->parent())
        if (t == &root) return true;
    return false;
}

template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
    // Registering twice keeps the first place in the list; unregistering and registering again
    // moves the item to the end.
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

template <class T>
void RemoveFrom(std::vector<T*>& list, T& item) {
    std::erase(list, &item);
}

}  // namespace

void UISystem::ProcessPointer(Input& input) {
    gui_.BeginFrame(input);
    const Graphic* hit = TopmostAt(input.mousePosition());
    // Under a modal cover only what is on it answers; the rest of the screen is its too.
    const bool swallowed = !ReachesModal(hit);
    if (swallowed) hit = nullptr;
    pointerOverUI_ = hit != nullptr || swallowed;
    // Decided on the press frame alone and passed either way, so a press outside a blocker reports
    // false.
    if (input.RawButtonDown(0))
        input.SetPrimaryPressTaken(swallowed || (hit && InsideBlocker(*hit)));
    RoutePrimary(input, hit);
}

const PressBlocker* UISystem::ShownModal() const {
    for (auto it = blockers_.rbegin(); it != blockers_.rend(); ++it)
        if ((*it)->modal && (*it)->isActiveAndEnabled()) return *it;
    return nullptr;
}

bool UISystem::ReachesModal(const Graphic* hit) const {
    const PressBlocker* modal = ShownModal();
    return !modal || (hit && IsOnOrBelow(*hit, modal->transform()));
}

void UISystem::RoutePrimary(const Input& input, const Graphic* hit) {
    Button* under = hit ? ButtonOf(*hit) : nullptr;
    // A press on no button stores null, so dragging onto a button and releasing there does not
    // click. A press and release within one frame run through both steps and can still click.
    if (input.RawButtonDown(0)) pressed_ = under;
    if (!input.RawButtonUp(0)) return;
    Button* pressed = pressed_.get();
    // Cleared before Press runs, so no old press is left over whatever the click does.
    pressed_.reset();
    if (pressed && pressed == under) pressed->Press();
}

const Graphic* UISystem::Raycast(glm::vec2 screenPoint) const {
    const Graphic* top = TopmostAt(screenPoint);
    if (ReachesModal(top)) return top;
    // ReachesModal fails only while a modal cover is shown, so ShownModal is not null here; the
    // result is null if the cover's object has no Graphic.
    return ShownModal()->gameObject().GetComponent<Graphic>();
}

const Graphic* UISystem::TopmostAt(glm::vec2 screenPoint) const {
    const Graphic* top = nullptr;
    DrawKey topKey;
    for (const Graphic* g : graphics_) {
        if (!g->raycastTarget || !g->screenRect().Contains(screenPoint)) continue;
        // Must come before KeyOf, which uses the sorting canvas without checking it.
        if (!g->IsVisible()) continue;
        DrawKey key = KeyOf(*g);
        // On equal keys the later registered graphic wins.
        if (top && key < topKey) continue;
        top = g;
        topKey = std::move(key);
    }
    return top;
}

Button* UISystem::ButtonAt(glm::vec2 screenPoint) const {
    const Graphic* hit = TopmostAt(screenPoint);
    return hit && ReachesModal(hit) ? ButtonOf(*hit) : nullptr;
}

std::vector<const Graphic*> UISystem::DrawList() const {
    std::vector<std::pair<DrawKey, const Graphic*>> keyed;
    for (const Graphic* g : graphics_)
        if (g->IsVisible()) keyed.emplace_back(KeyOf(*g), g);
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Graphic*> list;
    list.reserve(keyed.size());
    for (const auto& entry : keyed) list.push_back(entry.second);
    return list;
}

Button* UISystem::FindButton(const std::string& objectName) const {
    Button* hidden = nullptr;
    for (Button* b : buttons_) {
        if (b->gameObject().name != objectName) continue;
        if (!b->IsHidden()) return b;
        // Keeps the first hidden match as a fallback while the scan goes on for a visible one.
        if (!hidden) hidden = b;
    }
    return hidden;
}

glm::vec4 UISystem::TintOf(const Graphic& graphic) const {
    for (const Button* b : buttons_)
        if (b->face() == &graphic) return b->tint();
    return glm::vec4(1.f);
}

void UISystem::Register(Graphic& graphic) {
    AddOnce(graphics_, graphic);
}
void UISystem::Unregister(Graphic& graphic) {
    RemoveFrom(graphics_, graphic);
}
void UISystem::Register(Button& button) {
    AddOnce(buttons_, button);
}
void UISystem::Unregister(Button& button) {
    RemoveFrom(buttons_, button);
}
void UISystem::Register(PressBlocker& blocker) {
    AddOnce(blockers_, blocker);
}
void UISystem::Unregister(PressBlocker& blocker) {
    RemoveFrom(blockers_, blocker);
}

}  // namespace engine
