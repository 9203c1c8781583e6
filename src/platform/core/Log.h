#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvik {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

// One sink for every diagnostic line of the process. The texts are behaviour (other parts and tests
// read them), so they are passed through exactly as written. Any thread may write: the sink is
// called for one line at a time.
namespace Log {
using Sink = std::function<void(LogLevel, std::string_view)>;

void Info(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
// An empty sink restores the default one (standard error).
void SetSink(Sink sink);

// While it lives, the lines written on the thread that made it are kept here instead of reaching
// the sink: a worker's lines, which the main thread writes when it takes the work up, so that
// where they land in the log does not depend on timing.
class Held {
public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    std::vector<LogLine> Release() { return std::move(lines_); }

private:
    friend void Write(LogLevel level, std::string_view text);
    std::vector<LogLine> lines_;
    Held* previous_;
};

// Collects every line while it lives, restoring the previous sink when it goes. Passing through, it
// also hands each line from that level up on to that sink.
class Capture {
public:
    explicit Capture(std::optional<LogLevel> passFrom = std::nullopt);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    std::vector<std::string> texts() const;
    int Count(std::string_view text) const;
    void Clear() { lines_.clear(); }
    // The lines collected since the last Take, which the capture then no longer holds: a reader that
    // hands them on keeps the capture small however long the run.
    std::vector<LogLine> Take();

private:
    std::vector<LogLine> lines_;
    Sink previous_;
};
}  // namespace Log

}  // namespace tuvik
