#include "app/EventLog.h"

namespace tuvik {

EventLog::EventLog(const std::optional<std::filesystem::path>& path, std::ostream& out) : out_(out) {
    if (path && *path != "-") file_.emplace(*path);
    toStdout_ = path && *path == "-";
}

void EventLog::Write(const nlohmann::ordered_json& event) {
    // Texts from outside (log lines naming files) may not be UTF-8: replaced, never a throw.
    const std::string line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    if (file_) file_->Write(line);
    if (toStdout_) out_ << line << std::flush;
}

void EventLog::Finish() {
    if (file_) file_->Commit();
}

}  // namespace tuvik
