#pragma once
#include "platform/permissions/Permissions.h"

namespace tuvik {

// The browser's permissions: the microphone's dialog is the browser's own prompt (the one its
// microphone asks with), which keeps the answers itself and leaves the focus with the page, so the
// app hears of an answer only by Answered. What the browser answers is read when the service is
// made: allowed, or blocked for good ("never"). A refusal the browser keeps is Never, one it asks
// again is Deny; a page the browser gives no microphone at all (not HTTPS) is answered Never, with
// one error line saying why. A permission the browser has no prompt for is refused (Deny), with an
// error line.
class WebPermissions final : public Permissions {
public:
    WebPermissions();
    ~WebPermissions() override;
    WebPermissions(const WebPermissions&) = delete;
    WebPermissions& operator=(const WebPermissions&) = delete;

    // The browser's answers, by the page's callbacks (its prompt and its permission query), for the
    // service named by `id`; one that is gone is not told.
    static void Answer(int id, PermissionAnswer answer);
    static void Known(int id, PermissionAnswer answer);

private:
    void DialogChanged() override;
    bool DialogTakesFocus() const override { return false; }

    int id_;
};

}  // namespace tuvik
