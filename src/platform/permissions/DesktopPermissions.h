#pragma once
#include <filesystem>
#include <string>

#include "platform/core/Ref.h"
#include "platform/permissions/Permissions.h"

namespace tuvik {

class PermissionDialog;

// The desktop's permissions, as a phone's system keeps them: the answers given for good (allowed, or
// refused with "don't ask again") are kept in the data folder's permissions.json, read when the
// service is made; a refusal without "don't ask again" is asked again next time. A request not
// answered for good opens the platform's own modal dialog over the app (a PermissionDialog on an
// object of the persistent scene, made when first needed). A file that cannot be read or is not
// what this service writes is one error line, and every permission counts as never asked.
class DesktopPermissions final : public Permissions {
public:
    DesktopPermissions();

    // Where the answers are kept: permissions.json in the data folder.
    static std::filesystem::path File();
    // Deletes the kept answers (the app's --reset-permissions), so that every permission is asked
    // again by the services made afterwards. A failure is one error line.
    static void Forget();

    // What the dialog says, in the app's language (set by the app), and that language's BCP 47 tag.
    struct Texts {
        std::string title = "Allow Tuvik to record audio?";
        std::string allow = "Allow";
        std::string deny = "Don't allow";
        std::string never = "Don't ask again";
        std::string language = "en";
    };
    Texts texts;

private:
    void DialogChanged() override;
    void KeptChanged() override;

    Ref<PermissionDialog> view_;
};

}  // namespace tuvik
