#pragma once
#include <string>

#include "platform/core/Component.h"

namespace tuvik {

// A text element of the interface: the string it shows. Drawing it is the renderer's business.
class Text : public Component {
public:
    std::string text;
};

}  // namespace tuvik
