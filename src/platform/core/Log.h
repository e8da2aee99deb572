#pragma once
// Developer log: plain text lines at error, warning and info level. Lines go to stderr
// by default; tests install a capture to assert on them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    /// Replaces the output; returns the previous sink. An empty sink restores stderr.
    static Sink setSink(Sink sink);
    /// Lines below this level are dropped (stderr only; captures see everything).
    static void setMinimumLevel(LogLevel level);
};

/// Collects every log line while alive, for tests. Nesting is allowed: the previous
/// sink is restored on destruction.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    bool contains(LogLevel level, std::string_view text) const;
    int count(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    Log::Sink previous_;
};

}  // namespace sky
