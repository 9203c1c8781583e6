#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

#include "platform/storage/AtomicFile.h"

namespace tuvik {

// Where a headless run's events go, one compact JSON object a line: standard output ("-"), or a
// file that appears only when the run is complete (Finish), or nowhere.
class EventLog {
public:
    EventLog(const std::optional<std::filesystem::path>& path, std::ostream& out);
    void Write(const nlohmann::ordered_json& event);
    void Finish();

private:
    std::ostream& out_;
    std::optional<AtomicFile> file_;
    bool toStdout_ = false;
};

}  // namespace tuvik
