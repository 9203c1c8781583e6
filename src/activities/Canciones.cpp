#include "activities/Canciones.h"

#include "platform/ui/Controls.h"

namespace tuvik {

void Canciones::ToggleChange(bool value) {
    int on = -1;
    for (std::size_t i = 0; i < toggleList.size() && on < 0; ++i)
        if (const Toggle* toggle = toggleList[i].get(); toggle && toggle->isOn()) on = static_cast<int>(i);
    // Switched on: the first toggle that is on wins. Switched off: only the last one going off
    // reports; with another on, that one has reported or will report itself.
    if (value && on >= 0) onSongSelected.Raise(on);
    if (!value && on < 0) onSongSelected.Raise(-1);
}

}  // namespace tuvik
