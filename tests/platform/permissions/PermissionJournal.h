#pragma once
#include <string>

#include "platform/core/Engine.h"
#include "platform/permissions/Permissions.h"
#include "support/EngineFixture.h"

namespace tuvik::test {

inline const std::string kMicrophone = "android.permission.RECORD_AUDIO";

// Writes into the journal, with the frame, what the app sees of its permission requests: the focus
// changes and the Answered notifications, each with whether the microphone is permitted then
// ("3 focus lost: refused", "28 answered: permitted"), and what the service's observer is told
// ("2 asked", "27 allow").
class PermissionJournal : public Component {
public:
    explicit PermissionJournal(Journal& journal) : journal_(journal) {}

    void Heard(const std::string& permission) {
        Add(std::string("answered") + (permission == kMicrophone ? "" : " " + permission) + ": " + State());
    }
    void Observe(Permissions& permissions) {
        permissions.Answered.AddListener(this, &PermissionJournal::Heard);
        permissions.SetObserver([this](const std::string& permission, const std::string& event) {
            Add(event + (permission == kMicrophone ? "" : " " + permission));
        });
    }

protected:
    void OnApplicationFocus(bool focused) override {
        Add(std::string(focused ? "focus back: " : "focus lost: ") + State());
    }

private:
    std::string State() const { return Permissions::Of(engine()).IsPermitted(kMicrophone) ? "permitted" : "refused"; }
    void Add(const std::string& what) { journal_.Add(std::to_string(engine().time().frameCount) + " " + what); }
    Journal& journal_;
};

}  // namespace tuvik::test
