#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace tuvik {

// "not a regular file (a FIFO)": why a path of this type (st_mode) is neither read nor replaced
// as a file.
std::string NotARegularFile(mode_t mode);

// A file replaced all at once: the bytes go to a temporary file beside the target, and only
// Commit() renames it over the target. Readers see the old file or the complete new one; a crash
// or a full disk mid-write leaves the old file as it was.
//
// A symbolic link is written through: the file at the end of its chain is replaced (a dangling
// link creates it) and the link stays. A target that is there but is not a regular file (a
// device, a FIFO, a socket, a folder) is refused by the constructor: renaming over it would
// replace it.
//
// The temporary file is <final name>.tmp-XXXXXX, locked (flock) for as long as its writer lives.
// Each new AtomicFile removes the unlocked ones for its target: what writers killed mid-write left.
//
// Every I/O failure throws std::runtime_error naming the path and the OS reason, and removes the
// temporary file at once (the object is then spent: later calls throw too).
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();  // removes the temporary file if not committed

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;

    void Write(std::string_view bytes);  // appends
    // Overwrites bytes already written (a header patched once the body is known). A range past
    // what was written is a caller bug: std::out_of_range.
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    void Commit();  // flush, fsync, rename over the target, fsync the folder

    const std::filesystem::path& target() const { return target_; }
    std::uint64_t size() const { return size_; }

private:
    void Discard() noexcept;
    [[noreturn]] void Fail(std::string_view what, int error);
    void RequireOpen(std::string_view what) const;

    std::filesystem::path target_;
    std::filesystem::path final_;  // target_ with its links followed: what Commit replaces
    std::filesystem::path temp_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace tuvik
