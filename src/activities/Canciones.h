#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class Toggle;

// The songs panel: a row of toggles, one per song, at most one of them on. Their changes become one
// notification with the chosen song's number, or -1 when none is chosen.
class Canciones : public Component {
public:
    using PlaySongEvent = Notification<int>;

    // Settings, set by the scene.
    std::vector<Ref<Toggle>> toggleList;  // a toggle's position is its song's number
    PlaySongEvent onSongSelected;

    // Called by every song toggle when its state changes, with the new state.
    void ToggleChange(bool value);
};

}  // namespace tuvik
