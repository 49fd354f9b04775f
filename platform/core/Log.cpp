/*
 * Passes each log line to the installed sinks under one global mutex, or to stderr when there are
 * none. LogCapture and LogTail register a sink bound to themselves on construction and remove it
 * on destruction. Each guards its lines with its own mutex, taken inside the global one while
 * writing, so readers need only the inner lock.
 */
#include "platform/core/Log.h"

#include <atomic>
#include <cstdio>

namespace engine {

namespace {
std::atomic<bool> gEcho{true};
// Changed only under Mutex(), which keeps tokens unique across threads.
int gNextToken = 1;
}  // namespace

std::mutex& Log::Mutex() {
    // Built on first use, so static initialisers elsewhere can already log.
    static std::mutex mutex;
    return mutex;
}

std::vector<Log::Entry>& Log::Sinks() {
    static std::vector<Entry> sinks;
    return sinks;
}

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, const std::string& text) {
    std::lock_guard lock(Mutex());
    LogLine line{level, text};
    if (Sinks().empty()) {
        if (gEcho) std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
        return;
    }
    // The mutex is held and not recursive: a sink must not write to the log or add or remove
    // sinks.
    for (auto& entry : Sinks()) entry.sink(line);
}

int Log::AddSink(Sink sink) {
    std::lock_guard lock(Mutex());
    int token = gNextToken++;
    Sinks().push_back({token, std::move(sink)});
    return token;
}

void Log::RemoveSink(int token) {
    std::lock_guard lock(Mutex());
    auto& sinks = Sinks();
    std::erase_if(sinks, [token](const Entry& e) { return e.token == token; });
}

void Log::SetEchoToStderr(bool echo) {
    gEcho = echo;
}

// Counts as a sink, so Write's own echo stops once this is added.
int Log::AddStderrSink(LogLevel minimum) {
    return AddSink([minimum](const LogLine& line) {
        if (line.level < minimum) return;
        std::fprintf(stderr, "[%s] %s\n", LevelName(line.level), line.text.c_str());
    });
}

LogCapture::LogCapture() {
    token_ = Log::AddSink([this](const LogLine& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

LogCapture::~LogCapture() {
    // Waits for a Write in progress, so the lambda cannot run on destroyed members.
    Log::RemoveSink(token_);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    texts.reserve(lines_.size());
    for (const auto& line : lines_) texts.push_back(line.text);
    return texts;
}

int LogCapture::Count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& line : lines_) n += line.text == text ? 1 : 0;
    return n;
}

std::vector<LogLine> LogCapture::TakeNew() {
    std::lock_guard lock(mutex_);
    // With five lines and taken_ at 3, this copies the last two.
    std::vector<LogLine> fresh(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
    taken_ = lines_.size();
    return fresh;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    // A stale index would point past the end of the emptied list in TakeNew.
    taken_ = 0;
}

LogTail::LogTail(size_t capacity) : capacity_(capacity) {
    token_ = Log::AddSink([this](const LogLine& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        Trim();
    });
}

LogTail::~LogTail() {
    Log::RemoveSink(token_);
}

// The caller holds mutex_. Five lines at capacity 3 lose the oldest two and add 2 to dropped_.
void LogTail::Trim() {
    while (lines_.size() > capacity_) {
        lines_.pop_front();
        ++dropped_;
    }
}

void LogTail::SetCapacity(size_t capacity) {
    std::lock_guard lock(mutex_);
    capacity_ = capacity;
    Trim();
}

LogTail::Taken LogTail::Take() {
    std::lock_guard lock(mutex_);
    Taken taken{{lines_.begin(), lines_.end()}, dropped_};
    lines_.clear();
    // A deque keeps its blocks after clear(); give them back.
    lines_.shrink_to_fit();
    dropped_ = 0;
    return taken;
}

}  // namespace engine
