#pragma once
#include "platform/core/Component.h"

namespace tuvik {

// The cymbals' panel of the scene; it has no behaviour of its own.
class Platillos : public Component {};

}  // namespace tuvik
