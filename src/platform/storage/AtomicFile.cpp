#include "platform/storage/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tuvik {

namespace {

std::string Reason(int error) { return std::generic_category().message(error); }

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    auto folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    if (!target_.has_filename()) {
        throw std::runtime_error("cannot create " + target_.string() + ": " + Reason(EISDIR));
    }
    // Same folder as the target, so the final rename never crosses file systems.
    std::string name = (FolderOf(target_) / target_.filename()).string() + ".tmp-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        throw std::runtime_error("cannot create " + target_.string() + ": " + Reason(errno));
    }
    temp_ = name;
    // mkstemp makes the file private (0600); a replaced file keeps the mode it had.
    struct stat old {};
    mode_t mode = (::stat(target_.c_str(), &old) == 0) ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd_, mode) != 0) Fail("cannot create", errno);
}

AtomicFile::~AtomicFile() { Discard(); }

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        Discard();
        target_ = std::move(other.target_);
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
    int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) Fail("cannot write", errno);

    // Opened before the rename so that every failure can still leave the old file in place.
    int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) Fail("cannot open the folder of", errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        int error = errno;
        ::close(folder);
        Fail("cannot replace", error);
    }
    temp_.clear();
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
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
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
