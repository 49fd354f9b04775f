#pragma once
#include <string>

#include "platform/core/Engine.h"

// The service managers' accessor: the stored instance, else one found in the loaded scenes,
// else a new object named after the manager, kept across scene loads.
template <class T>
T* FindOrCreateService(T*& instance, const std::string& objectName) {
    if (instance) return instance;
    engine::Engine* current = engine::Engine::Current();
    if (!current) return nullptr;
    if (T* found = current->FindObjectOfType<T>()) {
        instance = found;
        return instance;
    }
    engine::GameObject& object = current->CreateObject(objectName);
    current->DontDestroyOnLoad(object);
    instance = &object.AddComponent<T>();
    return instance;
}

// Creation rule shared by the managers: the first one stays and survives scene loads,
// a later one removes its own object.
template <class T>
bool ClaimServiceInstance(T*& instance, T& self) {
    if (instance && instance != &self) {
        self.engine().Destroy(self.gameObject());
        return false;
    }
    instance = &self;
    self.engine().DontDestroyOnLoad(self.gameObject());
    return true;
}

template <class T>
void ReleaseServiceInstance(T*& instance, T& self) {
    if (instance == &self) instance = nullptr;
}
