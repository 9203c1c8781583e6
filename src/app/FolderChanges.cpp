#include "app/FolderChanges.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace tuvik {

FolderChanges::FolderChanges(std::filesystem::path folder) : folder_(std::move(folder)), last_(Look()) {}

bool FolderChanges::Changed() {
    std::string now = Look();
    if (now == last_) return false;
    last_ = std::move(now);
    return true;
}

// Every entry's path, kind, size and time of last writing, in the order the folder lists them.
std::string FolderChanges::Look() const {
    namespace fs = std::filesystem;
    std::string look;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code statError;
        const bool file = entry.is_regular_file(statError);
        look += entry.path().string();
        look += file ? '\n' : '/';
        if (file) {
            look += std::to_string(entry.file_size(statError)) + ' ' +
                    std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        entry.last_write_time(statError).time_since_epoch()).count());
        }
        look += '\0';
    }
    return look;
}

}  // namespace tuvik
