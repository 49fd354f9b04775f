#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// A button's click listeners. AddListener returns an id for RemoveListener.
// Invoke calls the listeners present when it starts, in the order they were
// added; one removed during the call is skipped, one added waits for the next
// Invoke. A listener may destroy the button that owns this event.
class ClickEvent {
public:
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    void RemoveAllListeners();
    void Invoke() const;
    size_t ListenerCount() const { return listeners_.size(); }

private:
    struct Listener {
        int id;
        std::function<void()> call;
        bool live = true;
    };
    std::vector<std::shared_ptr<Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace engine
