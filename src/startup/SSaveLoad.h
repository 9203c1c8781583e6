#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/core/Notification.h"
#include "platform/storage/Record.h"

namespace tuvik {

// Keeps the saved game in the data folder's SaveGame.dat: Base64 text (one line, no newline) of
// the UTF-8 bytes of the record's compact JSON.
//
// A bad file never stops start-up: load writes one error line saying what is wrong with which
// file, keeps the record's current values, leaves the file in place (nothing the user has is
// destroyed, and the next save replaces it) and still raises loadFinish when asked to.
class SSaveLoad {
public:
    SSaveLoad() = delete;

    static constexpr std::string_view m_FileName = "/SaveGame.dat";
    // The saved game is a few dozen bytes; anything over this is not one and is not read.
    static constexpr std::uint64_t kMaxFileBytes = 1 << 20;

    // Raised at the end of load(true).
    static Notification<> loadFinish;
    // The record that save writes and load overwrites; attached by SGamePackageSave::GetInstance,
    // emptied by resetSave. Weak: the module never keeps a record alive.
    static std::weak_ptr<Record> pkgInstance;

    // The data folder followed by m_FileName.
    static std::filesystem::path FilePath();

    // Replaces the file whole. With no record attached logs "Save obj Failed" and writes nothing; a
    // failed write logs one error line naming the file and the reason, and the earlier file stays.
    static void save();
    // Reads the file, if there is one, into the attached record; then raises loadFinish if asked.
    static void load(bool callback);
    // Deletes the file if it exists and, in that case only, detaches the record.
    static void resetSave();
};

}  // namespace tuvik
