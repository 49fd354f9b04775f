/*
 * Keeps each object's effective active flag in step with its own flag and its ancestors', and has
 * the engine switch components to match. A change of flag or parent starts one walk over the
 * subtree that updates flags and gathers the objects that flipped. Callbacks run only after that
 * walk, so they see a consistent hierarchy.
 */
#include "platform/core/GameObject.h"

#include <atomic>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string objectName)
    : name(std::move(objectName)), engine_(engine), transform_(*this) {}

GameObject::~GameObject() = default;

// Only the root's index counts, so a child moved under another root reports that root's scene.
int GameObject::sceneIndex() const {
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject().sceneIndex_;
}

uint32_t GameObject::NewMark() {
    static std::atomic<uint32_t> next{0};
    const uint32_t bit = next.fetch_add(1);
    // Callers get 1, 2, 4 and so on; from the 33rd on they get 0, as shifting by 32 or more is
    // undefined.
    return bit < 32 ? 1u << bit : 0u;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    marks_ |= c.ObjectMark();
    components_.push_back(std::move(component));
    if (!building_ && activeInHierarchy_) {
        c.awoken_ = true;
        c.Awake();
        // Awake may have changed either flag, so both are read after it.
        if (c.enabled_ && activeInHierarchy_) engine_.EnableComponent(c);
    }
}

void GameObject::CollectActivationChanges(bool parentActive, std::vector<GameObject*>& activated,
                                          std::vector<GameObject*>& deactivated) {
    const bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        (now ? activated : deactivated).push_back(this);
    }
    for (Transform* child : transform_.children())
        child->gameObject().CollectActivationChanges(now, activated, deactivated);
}

void GameObject::RefreshHierarchyActive() {
    const Transform* p = transform_.parent();
    const bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
    std::vector<GameObject*> activated, deactivated;
    CollectActivationChanges(parentActive, activated, deactivated);
    for (GameObject* o : deactivated)
        if (!o->building_) engine_.DeactivateComponents(*o);
    // An earlier callback may have deactivated a listed object again.
    for (GameObject* o : activated)
        if (!o->building_ && o->activeInHierarchy_) engine_.ActivateComponents(*o);
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    RefreshHierarchyActive();
}

void GameObject::OnParentChanged(bool /*wasActiveInHierarchy*/) {
    RefreshHierarchyActive();
}

}  // namespace engine
