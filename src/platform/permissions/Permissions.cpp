#include "platform/permissions/Permissions.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/permissions/ScriptedPermissions.h"

namespace tuvik {

const char* NameOf(PermissionAnswer answer) {
    switch (answer) {
        case PermissionAnswer::Allow: return "allow";
        case PermissionAnswer::Deny: return "deny";
        case PermissionAnswer::Never: return "never";
    }
    return "?";
}

Permissions& Permissions::Install(Engine& engine, std::unique_ptr<Permissions> service) {
    if (auto* existing = engine.FindSystem<Permissions>()) {
        Log::Error("permissions: the engine already has its permission service; the new one is not used");
        return *existing;
    }
    if (!service) service = std::make_unique<ScriptedPermissions>(PermissionMode::Granted);
    service->engine_ = &engine;
    return engine.AddSystem(std::move(service));
}

Permissions& Permissions::Of(Engine& engine) {
    if (auto* existing = engine.FindSystem<Permissions>()) return *existing;
    return Install(engine, nullptr);
}

Permissions::Permissions(std::optional<PermissionAnswer> everyPermission) : everyPermission_(everyPermission) {}

std::optional<PermissionAnswer> Permissions::KeptAnswer(std::string_view permission) const {
    if (auto it = kept_.find(permission); it != kept_.end()) return it->second;
    return everyPermission_;
}

bool Permissions::IsPermitted(std::string_view permission) const {
    return KeptAnswer(permission) == PermissionAnswer::Allow;
}

void Permissions::SetObserver(std::function<void(const std::string&, const std::string&)> observer) {
    observer_ = std::move(observer);
}

void Permissions::Tell(const std::string& permission, const std::string& event) const {
    if (observer_) observer_(permission, event);
}

void Permissions::Request(std::string_view permission) {
    if (!engine_) {
        Log::Error("permissions: a request to a service that is not installed is not answered");
        return;
    }
    const std::string name(permission);
    Tell(name, "asked");
    Handle(name);
}

void Permissions::Handle(const std::string& permission) {
    if (dialog_) {
        waiting_.push_back(permission);
        return;
    }
    if (auto kept = KeptAnswer(permission)) {
        Settle(permission, *kept);
        return;
    }
    dialog_ = permission;
    if (DialogTakesFocus()) engine_->SetFocus(false);
    DialogChanged();
}

void Permissions::Settle(const std::string& permission, PermissionAnswer answer) {
    answered_.emplace_back(engine_->time().frameCount, permission);
    Tell(permission, NameOf(answer));
}

bool Permissions::Decide(PermissionAnswer answer) {
    if (!dialog_) return false;
    const std::string permission = *dialog_;
    dialog_.reset();
    if (answer != PermissionAnswer::Deny) {
        kept_[permission] = answer;
        KeptChanged();
    }
    Settle(permission, answer);
    if (DialogTakesFocus()) engine_->SetFocus(true);
    DialogChanged();
    // Taken out first: a request taken up here may open the next dialog, and those after it wait again.
    const auto waiting = std::move(waiting_);
    waiting_.clear();
    for (const std::string& request : waiting) {
        if (request == permission)
            Settle(request, answer);
        else
            Handle(request);
    }
    return true;
}

void Permissions::Input(const Time& time) {
    // Answers come in frame order, so those due lead. Taken out first: a listener's request answered
    // at once waits for a later frame.
    auto end = std::find_if(answered_.begin(), answered_.end(),
                            [&](const auto& answer) { return answer.first >= time.frameCount; });
    std::vector<std::string> due;
    for (auto it = answered_.begin(); it != end; ++it) due.push_back(std::move(it->second));
    answered_.erase(answered_.begin(), end);
    for (const std::string& permission : due) Answered.Raise(permission);
}

}  // namespace tuvik
