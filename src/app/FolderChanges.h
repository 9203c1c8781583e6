#pragma once
#include <filesystem>
#include <string>

namespace tuvik {

// Whether anything under a folder was written since the last look: a file made, removed, resized
// or written anew (its time of last writing). The browser's data folder lives in memory and is
// copied to the browser's storage by hand, so the app looks after each frame and copies only after
// a save. A folder that is not there, or cannot be read, looks empty.
class FolderChanges {
public:
    explicit FolderChanges(std::filesystem::path folder);  // the first look

    // Since the last call (the first: since the folder was made).
    bool Changed();

private:
    std::string Look() const;

    std::filesystem::path folder_;
    std::string last_;
};

}  // namespace tuvik
