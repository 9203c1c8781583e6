#include "platform/backends/web/WebPermissions.h"

#include <emscripten.h>

#include <map>

#include "platform/core/Log.h"

namespace tuvik {
namespace {

constexpr const char* kMicrophone = "android.permission.RECORD_AUDIO";

// The services alive, by id: the browser answers later, when the one that asked may be gone.
std::map<int, WebPermissions*>& Live() {
    static std::map<int, WebPermissions*> live;
    return live;
}

// The page's codes for the answers.
PermissionAnswer AnswerOf(int code) {
    if (code == 1) return PermissionAnswer::Allow;
    if (code == 2) return PermissionAnswer::Never;
    return PermissionAnswer::Deny;
}

}  // namespace

WebPermissions::WebPermissions() {
    static int next = 0;
    id_ = ++next;
    Live()[id_] = this;
    // What the browser has kept from earlier visits: "granted" (1), "denied" for good (2).
    EM_ASM({
        if (!navigator.permissions) return;
        navigator.permissions.query({name : "microphone"}).then(function(status) {
            const code = status.state == "granted" ? 1 : status.state == "denied" ? 2 : 0;
            if (code) Module._tuvik_web_permission_known($0, code);
        }, function() {});
    }, id_);
}

WebPermissions::~WebPermissions() { Live().erase(id_); }

void WebPermissions::Answer(int id, PermissionAnswer answer) {
    if (auto it = Live().find(id); it != Live().end()) it->second->Decide(answer);
}

void WebPermissions::Known(int id, PermissionAnswer answer) {
    if (auto it = Live().find(id); it != Live().end()) it->second->kept_[kMicrophone] = answer;
}

void WebPermissions::DialogChanged() {
    if (!dialog()) return;
    if (*dialog() != kMicrophone) {
        Log::Error("permissions: the browser has no prompt for " + *dialog() + "; it is refused");
        Decide(PermissionAnswer::Deny);
        return;
    }
    const int known = EM_ASM_INT({ return navigator.mediaDevices && navigator.mediaDevices.getUserMedia ? 1 : 0; });
    if (!known) {
        Log::Error("permissions: the browser gives this page no microphone (it does so only to HTTPS pages and "
                   "localhost); the microphone is refused");
        Decide(PermissionAnswer::Never);
        return;
    }
    // The browser's prompt; the stream it gives is let go of at once, the app's own capture opens
    // its own. A refusal the browser keeps (its permission "denied") is for good.
    EM_ASM({
        const answer = function(code) { Module._tuvik_web_permission_answered($0, code); };
        navigator.mediaDevices.getUserMedia({audio : true}).then(function(stream) {
            stream.getTracks().forEach(function(track) { track.stop(); });
            answer(1);
        }, function() {
            if (!navigator.permissions) return answer(0);
            navigator.permissions.query({name : "microphone"}).then(function(status) {
                answer(status.state == "denied" ? 2 : 0);
            }, function() { answer(0); });
        });
    }, id_);
}

}  // namespace tuvik

extern "C" {
EMSCRIPTEN_KEEPALIVE void tuvik_web_permission_answered(int id, int code) {
    tuvik::WebPermissions::Answer(id, tuvik::AnswerOf(code));
}
EMSCRIPTEN_KEEPALIVE void tuvik_web_permission_known(int id, int code) {
    tuvik::WebPermissions::Known(id, tuvik::AnswerOf(code));
}
}
