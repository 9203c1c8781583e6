#pragma once
#include "platform/core/Component.h"

namespace tuvik {

// The dances panel: choosing a dance makes the character dance it to its music loop.
class Bailes : public Component {
public:
    bool firstTime = true;

    // Called by the dance controls with the dance's number. The first call after the panel is
    // created does nothing.
    void SetDance(int idx);
};

}  // namespace tuvik
