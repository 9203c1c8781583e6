#include "app/EventLog.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Log.h"

namespace tuvik {
namespace {

std::runtime_error CannotWrite(const std::filesystem::path& path, const std::string& why) {
    return std::runtime_error("cannot write " + path.string() + ": " + why);
}

std::string Reason(int error) { return std::generic_category().message(error); }

}  // namespace

EventLog::EventLog(const std::optional<std::filesystem::path>& path, std::ostream& out, File file) : out_(out) {
    toStdout_ = path && *path == "-";
    // A reader that goes away is a failed write to report, not a signal that ends the process silently.
    if (toStdout_) std::signal(SIGPIPE, SIG_IGN);
    if (!path || toStdout_) return;
    if (file == File::Complete) {
        complete_.emplace(*path);
        return;
    }
    // Through a link to its file, as AtomicFile writes; anything but a regular file is refused, and
    // not opened: a FIFO would wait for a reader.
    struct stat st {};
    if (::stat(path->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw CannotWrite(*path, NotARegularFile(st.st_mode));
    fd_ = ::open(path->c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd_ < 0) throw CannotWrite(*path, Reason(errno));
    path_ = *path;
    // What was opened may have been put there since the check.
    std::string why;
    if (::fstat(fd_, &st) != 0)
        why = Reason(errno);
    else if (!S_ISREG(st.st_mode))
        why = NotARegularFile(st.st_mode);
    else if (::ftruncate(fd_, 0) != 0)
        why = Reason(errno);
    if (!why.empty()) {
        ::close(fd_);
        fd_ = -1;
        throw CannotWrite(*path, why);
    }
}

EventLog::~EventLog() {
    if (fd_ >= 0) ::close(fd_);
}

void EventLog::Write(const nlohmann::ordered_json& event) {
    if (!failure_.empty()) return;
    // Texts from outside (log lines naming files) may not be UTF-8: replaced, never a throw.
    const std::string line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    if (complete_) {
        try {
            complete_->Write(line);
        } catch (const std::runtime_error& e) {
            failure_ = e.what();
        }
    }
    if (fd_ >= 0) frame_ += line;
    if (toStdout_) {
        errno = 0;
        out_ << line << std::flush;
        if (!out_)
            failure_ = std::string("--events -: cannot write to standard output: ") +
                       (errno != 0 ? std::strerror(errno) : "the stream failed");
    }
}

void EventLog::EndOfFrame() {
    if (fd_ >= 0) WriteOut();
}

// The frame's lines in as few writes as the system takes. A file that can no longer be written
// (a full disk) is cut back to its whole lines, one error line says so, and the run goes on
// without it.
void EventLog::WriteOut() {
    std::string_view rest = frame_;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            const bool cut = ::ftruncate(fd_, static_cast<off_t>(whole_)) == 0;
            ::close(fd_);
            fd_ = -1;
            frame_.clear();
            Log::Error("events: cannot write " + path_->string() + ": " + Reason(error) + "; no more events are written there" +
                       (cut ? "" : " (its last line may be cut short)"));
            return;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    whole_ += frame_.size();
    frame_.clear();
}

void EventLog::Finish() {
    if (!failure_.empty()) throw std::runtime_error(failure_);
    if (complete_) complete_->Commit();
    if (fd_ < 0) return;
    WriteOut();
    if (fd_ >= 0) {
        ::fsync(fd_);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace tuvik
