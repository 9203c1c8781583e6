#pragma once
#include <string>

#include <glm/vec4.hpp>

#include "platform/core/Component.h"

namespace tuvik {

// A text element of the interface: the string it shows and how. The render system draws it in the
// ScreenRect of its object, centred, shrinking the size until it fits (buttons show words of very
// different lengths in each language).
class Text : public Component {
public:
    std::string text;
    int fontSize = 32;                     // pixels, the largest it is drawn at
    glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
    std::string language;                  // BCP 47, for the forms its script takes in that language
};

}  // namespace tuvik
