/*
 * Listeners are held by shared pointer so that Invoke can walk a copy of the list while calls add
 * or remove entries; the live flag tells that copy which ones were removed meanwhile.
 */
#include "platform/ui/ClickEvent.h"

#include <algorithm>

namespace engine {

int ClickEvent::AddListener(std::function<void()> listener) {
    // Ids start at 1, so the 0 returned for an empty function matches no listener.
    if (!listener) return 0;
    const int id = nextId_++;
    listeners_.push_back(std::make_shared<Listener>(Listener{id, std::move(listener)}));
    return id;
}

void ClickEvent::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const std::shared_ptr<Listener>& l) {
        if (l->id != id) return false;
        l->live = false;
        return true;
    });
}

void ClickEvent::RemoveAllListeners() {
    for (auto& l : listeners_) l->live = false;
    listeners_.clear();
}

void ClickEvent::Invoke() const {
    // The snapshot keeps every listener alive even if a call frees this event.
    const auto snapshot = listeners_;
    for (const auto& l : snapshot)
        if (l->live) l->call();
}

}  // namespace engine
