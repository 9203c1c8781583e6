#pragma once
#include <optional>
#include <string_view>

#include "platform/permissions/Permissions.h"

namespace tuvik {

// What a headless device answers:
//   Granted   every permission is granted already: requests are answered at once, allowed;
//   Denied    none is: a request opens the dialog, open until the script answers it;
//   AskAllow, AskDeny   none is: a request opens the dialog, which the script may answer, and which
//             else answers itself, allowing or refusing, after one second of the unscaled clock;
//   NeverAsk  every permission was refused for good: requests are answered at once, refused, with
//             no dialog.
enum class PermissionMode { Granted, Denied, AskAllow, AskDeny, NeverAsk };
// "granted", "denied", "ask-allow", "ask-deny" or "never-ask"; anything else is nullopt.
std::optional<PermissionMode> ParsePermissionMode(std::string_view text);

// Permissions for headless runs and tests: the dialog is not drawn, the script answers it. Answers
// are not kept past the run.
class ScriptedPermissions final : public Permissions {
public:
    explicit ScriptedPermissions(PermissionMode mode);

    // The script's answer to the open dialog (`permission allow|deny`); with none open it does
    // nothing but say so in one log line.
    void Answer(bool allow);

    void Input(const Time& time) override;

private:
    void DialogChanged() override;

    PermissionMode mode_;
    double openedAt_ = 0;  // the unscaled time at which the open dialog opened
};

}  // namespace tuvik
