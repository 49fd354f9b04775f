#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Object.h"
#include "platform/routines/Routine.h"

namespace engine {

class Collider;
class Engine;
class GameObject;
class Transform;

// Base of every behaviour on a scene object. The engine calls the hooks in
// the engine's usual order: Awake and OnEnable when the object becomes
// active for the first time, Start before the first frame, Update each frame,
// LateUpdate after the routines, OnGUI before drawing, OnDisable and OnDestroy
// on the way out. A component that does not override Update (or LateUpdate,
// OnGUI) is dropped from that tick list after its first frame.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // The mark this kind of component leaves on its object (GameObject::NewMark); 0 for none.
    virtual uint32_t ObjectMark() const { return 0; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnGUI();
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnDestroy() {}

    // Timed routines belong to this component and stop for good when its
    // object is deactivated or destroyed. Starting one on an inactive object
    // logs a warning and does nothing.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // A delayed call by name: runs once after `delay` seconds of scaled time.
    // Deactivating the object does not stop it; destroying the component does.
    void Invoke(const std::string& methodName, float delay, std::function<void()> call);
    void CancelInvoke(const std::string& methodName);
    void CancelInvoke();
    bool IsInvoking(const std::string& methodName) const;

private:
    friend class GameObject;
    friend class Engine;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    // Indices into the engine's tick lists (Update, LateUpdate, OnGUI), -1 when absent.
    int tickSlot_[3] = {-1, -1, -1};
    bool tickDefault_[3] = {false, false, false};
};

}  // namespace engine

#include "platform/core/GameObject.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
}  // namespace engine
