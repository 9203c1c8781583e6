#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/FrameSystem.h"
#include "platform/core/Notification.h"

namespace tuvik {

class Engine;

// How the user answered a permission's dialog: allowed (kept), refused (asked again next time), or
// refused for good ("don't ask again": later requests are refused at once, with no dialog).
enum class PermissionAnswer { Allow, Deny, Never };
// "allow", "deny", "never": the words of the run's event log.
const char* NameOf(PermissionAnswer answer);

// The device's run-time permissions (the microphone's, "android.permission.RECORD_AUDIO"), as a
// phone's system grants them. A request is asynchronous: its answer is never returned, it is read
// later with IsPermitted, and Answered (with the permission's name) is raised on the main thread, in
// the input slot of a frame after the answer, for every request answered.
//
// A request not answered for good opens the platform's dialog, which takes the focus from the app
// (unless DialogTakesFocus says it does not): SetFocus(false) when it opens and SetFocus(true) when
// it closes, with the answer in place before the engine hands the focus back to the components. A
// request answered for good (allowed, or refused with "don't ask again") is answered at once, with
// no dialog and no change of focus.
// Requests made while a dialog is open open no second one: those for its permission are answered
// with it, the others are taken up once it has closed.
//
// It is a frame system installed per engine. The implementations share this state machine and say
// where the answers kept for good come from and go to, and what the dialog is.
class Permissions : public FrameSystem {
public:
    // Adds the service to the engine. An engine has at most one: a second Install is refused with an
    // error line and returns the first.
    static Permissions& Install(Engine& engine, std::unique_ptr<Permissions> service);
    // The engine's service, installing on first use one that has every permission granted (a device
    // that asks nothing).
    static Permissions& Of(Engine& engine);

    bool IsPermitted(std::string_view permission) const;
    void Request(std::string_view permission);
    Notification<const std::string&> Answered;

    // The permission whose dialog is open, if any.
    const std::optional<std::string>& dialog() const { return dialog_; }
    // The user's choice in the open dialog; false, and nothing happens, when none is open.
    bool Decide(PermissionAnswer answer);

    // Told of each request ("asked") and each answer ("allow", "deny", "never") as they happen.
    void SetObserver(std::function<void(const std::string& permission, const std::string& event)> observer);

    void Input(const Time& time) override;

protected:
    // Every permission starts with no answer kept, or with `everyPermission` when given.
    explicit Permissions(std::optional<PermissionAnswer> everyPermission = std::nullopt);

    Engine& engine() const { return *engine_; }
    // The answers kept for good (Allow or Never), by permission: set by an implementation that keeps
    // them before its first request, and changed by the answers.
    std::map<std::string, PermissionAnswer, std::less<>> kept_;

    // A dialog has opened (dialog() says which) or closed.
    virtual void DialogChanged() {}
    // Whether the platform's dialog takes the focus from the app while it is open; a browser's
    // prompt does not.
    virtual bool DialogTakesFocus() const { return true; }
    // An answer was kept for good (kept_ holds it).
    virtual void KeptChanged() {}

private:
    std::optional<PermissionAnswer> KeptAnswer(std::string_view permission) const;
    // A request's way: answered at once, waiting for the open dialog, or opening one.
    void Handle(const std::string& permission);
    void Settle(const std::string& permission, PermissionAnswer answer);
    void Tell(const std::string& permission, const std::string& event) const;

    Engine* engine_ = nullptr;  // set by Install; the engine owns the service
    std::optional<PermissionAnswer> everyPermission_;
    std::optional<std::string> dialog_;
    std::vector<std::string> waiting_;  // requests made while the dialog is open
    std::vector<std::pair<std::int64_t, std::string>> answered_;  // the frame of each answer, to raise later
    std::function<void(const std::string&, const std::string&)> observer_;
};

}  // namespace tuvik
