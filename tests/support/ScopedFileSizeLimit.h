#pragma once
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace tuvik::test {

// Caps the size of any file this process writes, for the life of the object: write(2) then
// fails part-way for real, as on a full disk. SIGXFSZ, which would end the process, is ignored
// meanwhile so that the failure comes back as EFBIG ("File too large"). Keep the scope tight:
// the cap holds for every file, the test's own output included.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) {
            throw std::system_error(errno, std::generic_category(), "getrlimit(RLIMIT_FSIZE)");
        }
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved_;
        tight.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &tight) != 0) {
            const int error = errno;
            std::signal(SIGXFSZ, oldHandler_);
            throw std::system_error(error, std::generic_category(), "setrlimit(RLIMIT_FSIZE)");
        }
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

}  // namespace tuvik::test
