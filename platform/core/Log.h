#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The engine's log. Any thread may write; sinks are called under a lock, in order.
class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void Info(const std::string& text) { Write(LogLevel::Info, text); }
    static void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
    static void Error(const std::string& text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, const std::string& text);

    // Returns a token for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int token);

    // Where lines go when no sink is installed: stderr unless silenced.
    static void SetEchoToStderr(bool echo);
    // A sink that writes lines of `minimum` level and above to stderr, as
    // "[level] text"; the terminal of a game run, beside any other sink.
    static int AddStderrSink(LogLevel minimum);
    static const char* LevelName(LogLevel level);

private:
    struct Entry {
        int token;
        Sink sink;
    };
    static std::mutex& Mutex();
    static std::vector<Entry>& Sinks();
};

// Collects every line written while it lives; tests read what the game logged.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Texts() const;
    int Count(const std::string& text) const;
    bool Contains(const std::string& text) const { return Count(text) > 0; }
    // Lines captured since the last call of TakeNew.
    std::vector<LogLine> TakeNew();
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    size_t taken_ = 0;
    int token_;
};

// The lines written since the last Take, at most `capacity` of them: past that
// the oldest go and are only counted, so memory stays flat however long
// nobody takes them.
class LogTail {
public:
    explicit LogTail(size_t capacity);
    ~LogTail();
    LogTail(const LogTail&) = delete;
    LogTail& operator=(const LogTail&) = delete;

    struct Taken {
        std::vector<LogLine> lines;
        size_t dropped = 0;  // older lines that did not fit
    };
    Taken Take();
    size_t capacity() const { return capacity_; }
    void SetCapacity(size_t capacity);

private:
    void Trim();

    mutable std::mutex mutex_;
    std::deque<LogLine> lines_;
    size_t capacity_;
    size_t dropped_ = 0;
    int token_;
};

}  // namespace engine
