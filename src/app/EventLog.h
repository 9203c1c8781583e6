#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "platform/storage/AtomicFile.h"

namespace tuvik {

// Where a headless run's events go, one compact JSON object a line: standard output ("-"), or a
// file that appears only when the run is complete (Finish), or nowhere.
//
// A write that fails (standard output full or closed, the file's disk full) is not retried: the log keeps the first
// reason, writes nothing more, and Finish throws it (std::runtime_error), so that the run ends
// with an error rather than with events missing.
class EventLog {
public:
    EventLog(const std::optional<std::filesystem::path>& path, std::ostream& out);
    void Write(const nlohmann::ordered_json& event);
    void Finish();

    const std::string& failure() const { return failure_; }  // empty while every write worked

private:
    std::ostream& out_;
    std::optional<AtomicFile> file_;
    bool toStdout_ = false;
    std::string failure_;
};

}  // namespace tuvik
