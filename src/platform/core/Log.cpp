#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace tuvik::Log {
namespace {

void WriteToStderr(LogLevel level, std::string_view text) {
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                 static_cast<int>(text.size()), text.data());
}

Sink& CurrentSink() {
    static Sink sink = WriteToStderr;
    return sink;
}

// Guards the sink: it is called, and changed, by one thread at a time.
std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

thread_local Held* held = nullptr;

}  // namespace

void Write(LogLevel level, std::string_view text) {
    if (held) {
        held->lines_.push_back({level, std::string(text)});
        return;
    }
    std::lock_guard lock(SinkMutex());
    CurrentSink()(level, text);
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

void SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    CurrentSink() = sink ? std::move(sink) : Sink(WriteToStderr);
}

Held::Held() : previous_(held) { held = this; }
Held::~Held() { held = previous_; }

Capture::Capture(std::optional<LogLevel> passFrom) {
    std::lock_guard lock(SinkMutex());
    previous_ = CurrentSink();
    CurrentSink() = [this, passFrom](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
        if (passFrom && level >= *passFrom && previous_) previous_(level, text);
    };
}

Capture::~Capture() {
    std::lock_guard lock(SinkMutex());
    CurrentSink() = std::move(previous_);
}

std::vector<LogLine> Capture::Take() {
    std::lock_guard lock(SinkMutex());
    return std::exchange(lines_, {});
}

std::vector<std::string> Capture::texts() const {
    std::vector<std::string> out;
    for (const auto& line : lines_) out.push_back(line.text);
    return out;
}

int Capture::Count(std::string_view text) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace tuvik::Log
