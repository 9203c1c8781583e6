#include "platform/storage/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tuvik {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTempMark = ".tmp-";
constexpr std::size_t kTempRandomChars = 6;  // the XXXXXX of mkostemp
constexpr int kMaxLinks = 40;                // as many as the kernel follows in one lookup
constexpr int kCreateAttempts = 8;

std::string Reason(int error) { return std::generic_category().message(error); }

fs::path FolderOf(const fs::path& target) {
    auto folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Where the bytes for `target` go: the end of its chain of links, so that the links stay links.
// Whatever is there must be a regular file or nothing (a dangling link then creates its target).
fs::path FinalPath(const fs::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            throw std::runtime_error("cannot write " + target.string() + ": " + NotARegularFile(st.st_mode));
        }
    } else if (errno != ENOENT) {
        throw std::runtime_error("cannot write " + target.string() + ": " + Reason(errno));
    }
    fs::path path = target;
    for (int links = 0;; ++links) {
        std::error_code notALink;
        fs::path next = fs::read_symlink(path, notALink);
        if (notALink) return path;
        // stat has already refused a loop; this bounds a chain that changes under us.
        if (links == kMaxLinks) throw std::runtime_error("cannot write " + target.string() + ": " + Reason(ELOOP));
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

bool IsTempName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kTempRandomChars || !name.starts_with(prefix)) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Removes the temporary files for `path` that no live writer holds: a writer locks its own for as
// long as it lives, so an unlocked one was left by a writer that was killed. Best effort: what
// cannot be read or locked is left alone.
void RemoveLeftovers(const fs::path& path) {
    DIR* folder = ::opendir(FolderOf(path).c_str());
    if (folder == nullptr) return;
    const int at = ::dirfd(folder);
    const std::string prefix = path.filename().string() + std::string(kTempMark);
    while (const dirent* entry = ::readdir(folder)) {
        if (!IsTempName(entry->d_name, prefix)) continue;
        // Non-blocking, so that a FIFO of that name does not wait for a writer.
        const int fd = ::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {}, named {};
        // Once locked, the name must still be this file: it may have been renamed into place.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            ::unlinkat(at, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(folder);
}

}  // namespace

std::string NotARegularFile(mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                                        : "a special file";
    return std::string("not a regular file (") + kind + ")";
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    final_ = FinalPath(target_);
    if (!final_.has_filename()) {
        throw std::runtime_error("cannot create " + target_.string() + ": " + Reason(EISDIR));
    }
    RemoveLeftovers(final_);
    // Same folder as the file replaced, so the final rename never crosses file systems.
    const std::string pattern = (FolderOf(final_) / final_.filename()).string() + std::string(kTempMark) + "XXXXXX";
    // A sweep in another writer may take the new file in the instant before it is locked; it is
    // gone then (no links left), and another is made.
    for (int attempt = 1;; ++attempt) {
        std::string name = pattern;
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) {
            throw std::runtime_error("cannot create " + target_.string() + ": " + Reason(errno));
        }
        temp_ = name;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) Fail("cannot create", errno);
        }
        struct stat made {};
        if (::fstat(fd_, &made) != 0) Fail("cannot create", errno);
        if (made.st_nlink > 0) break;
        temp_.clear();
        if (attempt == kCreateAttempts) Fail("cannot create", EAGAIN);
        ::close(fd_);
        fd_ = -1;
    }
    // mkstemp makes the file private (0600); a replaced file keeps the mode it had.
    struct stat old {};
    mode_t mode = (::stat(final_.c_str(), &old) == 0) ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd_, mode) != 0) Fail("cannot create", errno);
}

AtomicFile::~AtomicFile() { Discard(); }

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      final_(std::move(other.final_)),
      temp_(std::exchange(other.temp_, {})),
      fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        Discard();
        target_ = std::move(other.target_);
        final_ = std::move(other.final_);
        temp_ = std::exchange(other.temp_, {});
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void AtomicFile::Write(std::string_view bytes) {
    RequireOpen("cannot write");
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        // A short write is followed by a failing one that tells why; a zero return never says.
        if (n <= 0) Fail("cannot write", n < 0 ? errno : EIO);
        p += n;
        left -= static_cast<std::size_t>(n);
        size_ += static_cast<std::uint64_t>(n);
    }
}

void AtomicFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
    RequireOpen("cannot write");
    if (offset > size_ || bytes.size() > size_ - offset) {
        throw std::out_of_range("AtomicFile::WriteAt past the bytes written to " +
                                target_.string());
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::pwrite(fd_, p, left, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("cannot write", n < 0 ? errno : EIO);
        p += n;
        left -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

void AtomicFile::Commit() {
    RequireOpen("cannot save");
    if (::fsync(fd_) != 0) Fail("cannot write", errno);

    // Opened before the rename so that every failure can still leave the old file in place.
    int folder = ::open(FolderOf(final_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) Fail("cannot open the folder of", errno);
    if (::rename(temp_.c_str(), final_.c_str()) != 0) {
        int error = errno;
        ::close(folder);
        Fail("cannot replace", error);
    }
    temp_.clear();
    // Closed (and unlocked) only now, so that no sweep can take the temp before the rename. The
    // fsync has reported whatever could go wrong with the bytes; close has nothing left to say.
    ::close(fd_);
    fd_ = -1;
    // Makes the rename itself durable. Some file systems cannot sync a folder (EINVAL): nothing
    // more can be done there.
    int synced = ::fsync(folder);
    int error = errno;
    ::close(folder);
    if (synced != 0 && error != EINVAL) {
        throw std::runtime_error("cannot sync the folder of " + target_.string() + ": " +
                                 Reason(error) + " (the new file is in place but may not " +
                                 "survive a power loss)");
    }
}

void AtomicFile::Discard() noexcept {
    // Removed while still locked, as a sweep would do.
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void AtomicFile::Fail(std::string_view what, int error) {
    Discard();
    throw std::runtime_error(std::string(what) + " " + target_.string() + ": " + Reason(error));
}

void AtomicFile::RequireOpen(std::string_view what) const {
    if (fd_ < 0) {
        throw std::runtime_error(std::string(what) + " " + target_.string() +
                                 ": already committed or abandoned after an error");
    }
}

}  // namespace tuvik
