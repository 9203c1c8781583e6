#pragma once
#include <string>

#include "platform/ui/Graphic.h"

namespace tuvik {

// A text element of the interface: the string it shows and how. It is drawn centred in its
// rectangle, shrinking from its size until it fits (buttons show words of very different lengths
// in each language). Black unless coloured.
class Text : public Graphic {
public:
    Text() { color = {0.0f, 0.0f, 0.0f, 1.0f}; }

    std::string text;
    int fontSize = 32;     // interface units, the largest it is drawn at
    std::string language;  // BCP 47, for the forms its script takes in that language
};

}  // namespace tuvik
