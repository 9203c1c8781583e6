#include "platform/permissions/DesktopPermissions.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/permissions/PermissionDialog.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileStore.h"
#include "platform/storage/JsonError.h"

namespace tuvik {
namespace {

constexpr const char* kFileName = "permissions.json";
// A few answers; anything near this size is not our file.
constexpr std::uint64_t kMaxFileBytes = 64 * 1024;

// The answers the file keeps, or what is wrong with it. Checked whole, so a bad file keeps nothing.
Result<std::map<std::string, PermissionAnswer, std::less<>>> Parse(const std::string& text) {
    std::string problem;
    auto json = ParseJsonObject<nlohmann::json>(text, problem);
    if (!json) return Error{problem};
    std::map<std::string, PermissionAnswer, std::less<>> kept;
    for (const auto& [permission, value] : json->items()) {
        if (value == NameOf(PermissionAnswer::Allow))
            kept[permission] = PermissionAnswer::Allow;
        else if (value == NameOf(PermissionAnswer::Never))
            kept[permission] = PermissionAnswer::Never;
        else
            return Error{"the answer for \"" + permission + "\" is " + value.dump() + ", not \"allow\" or \"never\""};
    }
    return kept;
}

}  // namespace

std::filesystem::path DesktopPermissions::File() { return DataFolder::Locate() / kFileName; }

DesktopPermissions::DesktopPermissions() {
    const std::filesystem::path file = File();
    if (!FileStore::Exists(file)) return;
    auto text = FileStore::Read(file, kMaxFileBytes);
    if (!text) {
        Log::Error("permissions: " + text.error() + "; every permission counts as never asked");
        return;
    }
    auto kept = Parse(text.value());
    if (!kept) {
        Log::Error("permissions: " + file.string() + " does not hold permission answers (" + kept.error() +
                   "); every permission counts as never asked");
        return;
    }
    kept_ = std::move(kept.value());
}

void DesktopPermissions::Forget() {
    if (auto removed = FileStore::Remove(File()); !removed)
        Log::Error("permissions: the kept answers are not forgotten: " + removed.error());
}

void DesktopPermissions::KeptChanged() {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [permission, answer] : kept_) json[permission] = NameOf(answer);
    std::error_code folderError;
    const std::filesystem::path file = DataFolder::Path(folderError) / kFileName;
    if (folderError) {
        Log::Error("permissions: the answers are not kept: cannot create the folder of " + file.string() + ": " +
                   folderError.message());
        return;
    }
    if (auto written = FileStore::Write(file, json.dump()); !written)
        Log::Error("permissions: the answers are not kept: " + written.error());
}

void DesktopPermissions::DialogChanged() {
    if (!view_ && dialog()) {
        GameObject& object = engine().persistentScene().CreateObject("PermissionDialog");
        view_ = object.AddComponent<PermissionDialog>(
            {.settings = [this](PermissionDialog& dialog) { dialog.permissions = this; }});
    }
    if (PermissionDialog* view = view_.get()) view->Refresh();
}

}  // namespace tuvik
