/*
 * Sends log lines to one process-wide sink, or to stderr when none is set. The level helpers all
 * go through write, which picks the destination. LogCapture swaps in its own sink and puts the
 * previous one back, so nested captures must end in reverse order.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace sky {
namespace {

Log::Sink& sink() {
    // Built on first use, so logging also works from another file's static initialisers.
    static Log::Sink s;
    return s;
}
LogLevel& minimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "error: ";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Info:
            break;
    }
    return "";
}

}  // namespace

void Log::info(std::string_view text) {
    write(LogLevel::Info, text);
}
void Log::warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void Log::error(std::string_view text) {
    write(LogLevel::Error, text);
}

void Log::write(LogLevel level, std::string_view text) {
    if (sink()) {
        sink()(level, text);
        return;
    }
    if (level < minimumLevel()) return;
    // The view need not end in a NUL, so its length goes in as the precision.
    std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
}

Log::Sink Log::setSink(Sink s) {
    Sink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

void Log::setMinimumLevel(LogLevel level) {
    minimumLevel() = level;
}

LogCapture::LogCapture() {
    previous_ = Log::setSink([this](LogLevel level, std::string_view text) {
        // The view is copied because the line is kept after the call.
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::setSink(std::move(previous_));
}

bool LogCapture::contains(std::string_view text) const {
    return count(text) > 0;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    for (const auto& line : lines_)
        if (line.level == level && line.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::count(std::string_view text) const {
    int n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (const auto& line : lines_)
        if (line.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace sky
