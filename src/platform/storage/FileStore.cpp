#include "platform/storage/FileStore.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/AtomicFile.h"

namespace tuvik::FileStore {
namespace {

std::string Reason(int error) { return std::generic_category().message(error); }

// Closes the descriptor on every way out of Read.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

bool Exists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(file, error);
}

Result<std::string> Read(const std::filesystem::path& file, std::uint64_t maxBytes) {
    const std::string name = file.string();
    // Non-blocking, so that opening a pipe returns at once instead of waiting for a writer.
    Descriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (in.fd < 0) return Error{"cannot read " + name + ": " + Reason(errno)};
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) return Error{"cannot read " + name + ": " + Reason(errno)};
    if (!S_ISREG(info.st_mode)) return Error{"cannot read " + name + ": not a regular file"};
    auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) {
        return Error{"cannot read " + name + ": " + std::to_string(size) + " bytes, over the limit of " +
                     std::to_string(maxBytes)};
    }

    // One byte of room past the size tells a file that grew since fstat from one that did not.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        if (have == text.size()) {
            if (text.size() > maxBytes) {
                return Error{"cannot read " + name + ": grew over the limit of " +
                             std::to_string(maxBytes) + " bytes while being read"};
            }
            std::uint64_t room = std::min<std::uint64_t>(maxBytes, 2 * text.size()) + 1;
            text.resize(static_cast<std::size_t>(room));
        }
        ssize_t n = ::read(in.fd, text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Error{"cannot read " + name + ": " + Reason(errno)};
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    text.resize(have);
    return text;
}

Result<void> Write(const std::filesystem::path& file, std::string_view text) {
    try {
        AtomicFile out(file);
        out.Write(text);
        out.Commit();
    } catch (const std::exception& e) {
        return Error{e.what()};  // AtomicFile's messages name the file and the reason
    }
    return {};
}

Result<void> Remove(const std::filesystem::path& file) {
    // unlink, not remove(): a folder standing where the file should be is not deleted with it.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        return Error{"cannot delete " + file.string() + ": " + Reason(errno)};
    }
    return {};
}

}  // namespace tuvik::FileStore
