#include "platform/permissions/ScriptedPermissions.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace tuvik {
namespace {

// The answer every permission starts with in that mode, if any.
std::optional<PermissionAnswer> Standing(PermissionMode mode) {
    if (mode == PermissionMode::Granted) return PermissionAnswer::Allow;
    if (mode == PermissionMode::NeverAsk) return PermissionAnswer::Never;
    return std::nullopt;
}

}  // namespace

std::optional<PermissionMode> ParsePermissionMode(std::string_view text) {
    if (text == "granted") return PermissionMode::Granted;
    if (text == "denied") return PermissionMode::Denied;
    if (text == "ask-allow") return PermissionMode::AskAllow;
    if (text == "ask-deny") return PermissionMode::AskDeny;
    if (text == "never-ask") return PermissionMode::NeverAsk;
    return std::nullopt;
}

ScriptedPermissions::ScriptedPermissions(PermissionMode mode) : Permissions(Standing(mode)), mode_(mode) {}

void ScriptedPermissions::Answer(bool allow) {
    if (!Decide(allow ? PermissionAnswer::Allow : PermissionAnswer::Deny))
        Log::Error(std::string("permission ") + (allow ? "allow" : "deny") + ": no permission dialog is open");
}

void ScriptedPermissions::DialogChanged() {
    if (dialog()) openedAt_ = engine().time().unscaledTime;
}

void ScriptedPermissions::Input(const Time& time) {
    Permissions::Input(time);
    const bool answersItself = mode_ == PermissionMode::AskAllow || mode_ == PermissionMode::AskDeny;
    // The slack of the engine's own due times.
    if (dialog() && answersItself && time.unscaledTime >= openedAt_ + 1.0 - 1e-6)
        Decide(mode_ == PermissionMode::AskAllow ? PermissionAnswer::Allow : PermissionAnswer::Deny);
}

}  // namespace tuvik
