#pragma once
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "platform/storage/AtomicFile.h"

namespace tuvik {

// Where a run's events go, one compact JSON object a line: standard output ("-"), a file, or
// nowhere. A file is written in one of two ways:
// - Complete: it appears only when the run is complete (Finish), as the headless run's outputs do.
// - AsItRuns: the window's, so that a crash loses at most the frame under way. An earlier file of
//   that name is emptied when the log is made; each frame's lines are appended at the frame's end
//   (EndOfFrame), so that between frames the file holds whole lines only.
//
// A write to standard output or to a Complete file that fails (standard output full or closed, the
// disk full) is not retried: the log keeps the first reason, writes nothing more, and Finish throws
// it (std::runtime_error), so that the run ends with an error rather than with events missing.
class EventLog {
public:
    enum class File { Complete, AsItRuns };

    // A path that is there but is not a regular file, or cannot be written, throws with the reason.
    EventLog(const std::optional<std::filesystem::path>& path, std::ostream& out, File file = File::Complete);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void Write(const nlohmann::ordered_json& event);
    void EndOfFrame();
    void Finish();

    const std::string& failure() const { return failure_; }  // empty while every write worked

private:
    void WriteOut();

    std::ostream& out_;
    std::optional<AtomicFile> complete_;
    std::optional<std::filesystem::path> path_;  // AsItRuns
    int fd_ = -1;
    std::string frame_;       // AsItRuns: this frame's lines, not yet written
    std::uint64_t whole_ = 0;  // AsItRuns: the bytes written, whole lines
    bool toStdout_ = false;
    std::string failure_;
};

}  // namespace tuvik
