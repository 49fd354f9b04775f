#pragma once
#include <functional>
#include <vector>

namespace engine {

// A static multicast event: listeners add themselves (usually when enabled)
// and remove themselves (when disabled). A listener is identified by the
// owner pointer it registered with. Removing or adding during Invoke is safe:
// a listener removed mid-call is not called afterwards, one added is called
// from the next Invoke on.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    void Add(const void* owner, Handler handler) {
        listeners_.push_back({owner, std::move(handler), true});
    }
    void Remove(const void* owner) {
        for (auto& l : listeners_)
            if (l.owner == owner) l.live = false;
        if (depth_ == 0) Compact();
    }
    void Invoke(Args... args) {
        ++depth_;
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n; ++i) {
            if (!listeners_[i].live) continue;
            Handler h = listeners_[i].handler;  // copy: the list may grow while we call
            h(args...);
        }
        if (--depth_ == 0) Compact();
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& l : listeners_) n += l.live ? 1 : 0;
        return n;
    }
    void Clear() {
        for (auto& l : listeners_) l.live = false;
        if (depth_ == 0) Compact();
    }

private:
    struct Listener {
        const void* owner;
        Handler handler;
        bool live;
    };
    void Compact() {
        std::erase_if(listeners_, [](const Listener& l) { return !l.live; });
    }
    std::vector<Listener> listeners_;
    int depth_ = 0;
};

}  // namespace engine
