#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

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

}  // namespace

void Info(std::string_view text) { CurrentSink()(LogLevel::Info, text); }
void Error(std::string_view text) { CurrentSink()(LogLevel::Error, text); }

void SetSink(Sink sink) { CurrentSink() = sink ? std::move(sink) : Sink(WriteToStderr); }

Capture::Capture(bool passThrough) : previous_(CurrentSink()) {
    CurrentSink() = [this, passThrough](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
        if (passThrough && previous_) previous_(level, text);
    };
}

Capture::~Capture() { CurrentSink() = std::move(previous_); }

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
