#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/core/Log.h"

namespace engine::sdk {

// The in-game debug console's model: the last lines of the engine log, and whether the
// console is shown. The window draws it. Lines arrive from any thread.
class DebugConsole {
public:
    static constexpr size_t kDefaultCapacity = 300;

    explicit DebugConsole(size_t capacity = kDefaultCapacity);
    ~DebugConsole();
    DebugConsole(const DebugConsole&) = delete;
    DebugConsole& operator=(const DebugConsole&) = delete;

    // Becomes a log sink. The log stops echoing to stderr while any sink is installed, so by
    // default the console echoes lines there itself.
    void Attach(bool echoToStderr = true);
    void Detach();
    bool attached() const { return token_ != 0; }

    std::vector<LogLine> Lines() const;
    size_t capacity() const { return capacity_; }
    // Counts since the last Clear, including lines that no longer fit.
    int Count(LogLevel level) const;
    // Grows with every line; the window redraws when it changes.
    std::uint64_t revision() const;
    void Clear();

    bool visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    void Toggle() { visible_ = !visible_; }

private:
    void Receive(const LogLine& line);

    size_t capacity_;
    int token_ = 0;
    bool echo_ = true;
    bool visible_ = false;
    mutable std::mutex mutex_;
    std::deque<LogLine> lines_;
    int counts_[3] = {0, 0, 0};
    std::uint64_t revision_ = 0;
};

}  // namespace engine::sdk
