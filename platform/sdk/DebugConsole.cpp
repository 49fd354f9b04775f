/*
 * Collects log lines through a sink into a bounded queue that a window can read from another
 * thread. Receive updates lines, counts and revision under the mutex that the readers take too,
 * and readers get copies.
 */
#include "platform/sdk/DebugConsole.h"

#include <algorithm>
#include <cstdio>

namespace engine::sdk {

// A capacity of 0 becomes 1, so the newest line is kept.
DebugConsole::DebugConsole(size_t capacity) : capacity_(std::max<size_t>(1, capacity)) {}

DebugConsole::~DebugConsole() {
    Detach();
}

void DebugConsole::Attach(bool echoToStderr) {
    if (attached()) return;
    // Set before the sink exists, as lines can arrive as soon as it is added.
    echo_ = echoToStderr;
    token_ = Log::AddSink([this](const LogLine& line) { Receive(line); });
}

void DebugConsole::Detach() {
    if (!attached()) return;
    Log::RemoveSink(token_);
    token_ = 0;
}

// Runs under the log's own lock: must not write to the log.
void DebugConsole::Receive(const LogLine& line) {
    if (echo_) std::fprintf(stderr, "[%s] %s\n", Log::LevelName(line.level), line.text.c_str());
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
    while (lines_.size() > capacity_) lines_.pop_front();
    ++counts_[static_cast<int>(line.level)];
    ++revision_;
}

std::vector<LogLine> DebugConsole::Lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

int DebugConsole::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return counts_[static_cast<int>(level)];
}

std::uint64_t DebugConsole::revision() const {
    std::lock_guard lock(mutex_);
    return revision_;
}

void DebugConsole::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    std::fill(std::begin(counts_), std::end(counts_), 0);
    // Raised, not reset, so a window comparing revisions notices the clearing.
    ++revision_;
}

}  // namespace engine::sdk
