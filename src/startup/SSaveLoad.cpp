/*
 * Moves the attached record to and from one file. Saving turns the record into JSON and then
 * Base64; loading undoes those layers in the opposite order and checks each one. Both reach the
 * record through the weak pkgInstance, so they work only while its owner keeps it alive, and
 * failures are logged rather than returned.
 */
#include "startup/SSaveLoad.h"

#include <string>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/storage/Base64.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileStore.h"
#include "platform/storage/Utf8.h"

namespace tuvik {

Notification<> SSaveLoad::loadFinish;
std::weak_ptr<Record> SSaveLoad::pkgInstance;

namespace {

ProcessStateReset resetModule{"SSaveLoad", ResetStage::Managers, [] {
    SSaveLoad::loadFinish.RemoveAllListeners();
    SSaveLoad::pkgInstance.reset();
}};

// Every layer is checked before the record is touched, so a bad file changes nothing.
Result<void> LoadInto(Record& record, const std::string& file) {
    auto text = FileStore::Read(file, SSaveLoad::kMaxFileBytes);
    if (!text) return Error{text.error()};
    // Tested apart from the decoding, so that an empty file gets its own message in the log.
    if (text.value().empty()) return Error{file + " is empty"};
    auto bytes = Base64::Decode(text.value());
    if (!bytes) return Error{file + " is not valid Base64: " + bytes.error()};
    if (auto utf8 = Utf8::Validate(bytes.value()); !utf8) {
        return Error{file + " does not hold UTF-8 text: " + utf8.error()};
    }
    if (auto applied = OverwriteFromJson(record, bytes.value()); !applied) {
        return Error{file + " does not hold a saved game: " + applied.error()};
    }
    return {};
}

}  // namespace

std::filesystem::path SSaveLoad::FilePath() {
    // Joined as strings because the name starts with a slash: the path operator / would take it as
    // an absolute path and drop the folder.
    return DataFolder::Locate().string() + std::string(m_FileName);
}

void SSaveLoad::save() {
    auto record = pkgInstance.lock();
    if (!record) {
        Log::Error("Save obj Failed");
        return;
    }
    std::error_code folderError;
    // The full name is built before the error test so that the message can say which file was not
    // written.
    std::string file = DataFolder::Path(folderError).string() + std::string(m_FileName);
    if (folderError) {
        Log::Error("Saved game not written: cannot create the folder of " + file + ": " +
                   folderError.message());
        return;
    }
    // ToJson writes UTF-8, so its text is already the bytes to encode.
    if (auto written = FileStore::Write(file, Base64::Encode(ToJson(*record))); !written) {
        Log::Error("Saved game not written: " + written.error());
    }
}

void SSaveLoad::load(bool callback) {
    std::string file = FilePath().string();
    if (FileStore::Exists(file)) {
        // Starts out as the error for a missing record; it is replaced only when the lock below
        // succeeds.
        Result<void> loaded = Error{file + " was not read: no saved-game record is attached"};
        if (auto record = pkgInstance.lock()) loaded = LoadInto(*record, file);
        if (!loaded) Log::Error("Saved game not loaded, keeping the current values: " + loaded.error());
    }
    // Outside the file test, so listeners are told even when there was no file or it could not be
    // loaded.
    if (callback && loadFinish.HasListeners()) loadFinish.Raise();
}

void SSaveLoad::resetSave() {
    std::string file = FilePath().string();
    if (!FileStore::Exists(file)) return;
    if (auto removed = FileStore::Remove(file); !removed) {
        Log::Error("Saved game not deleted: " + removed.error());
        // Leaves the record attached when the file could not be deleted, so the two still belong
        // together.
        return;
    }
    pkgInstance.reset();
}

}  // namespace tuvik
