#include "app/EventLog.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace tuvik {

EventLog::EventLog(const std::optional<std::filesystem::path>& path, std::ostream& out) : out_(out) {
    if (path && *path != "-") file_.emplace(*path);
    toStdout_ = path && *path == "-";
    // A reader that goes away is a failed write to report, not a signal that ends the process silently.
    if (toStdout_) std::signal(SIGPIPE, SIG_IGN);
}

void EventLog::Write(const nlohmann::ordered_json& event) {
    if (!failure_.empty()) return;
    // Texts from outside (log lines naming files) may not be UTF-8: replaced, never a throw.
    const std::string line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    if (file_) {
        try {
            file_->Write(line);
        } catch (const std::runtime_error& e) {
            failure_ = e.what();
        }
    }
    if (toStdout_) {
        errno = 0;
        out_ << line << std::flush;
        if (!out_)
            failure_ = std::string("--events -: cannot write to standard output: ") +
                       (errno != 0 ? std::strerror(errno) : "the stream failed");
    }
}

void EventLog::Finish() {
    if (!failure_.empty()) throw std::runtime_error(failure_);
    if (file_) file_->Commit();
}

}  // namespace tuvik
