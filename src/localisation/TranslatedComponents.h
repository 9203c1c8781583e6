#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"

namespace tuvik {

class Text;

// Keys are lower-cased before they are looked up, in ASCII only: a locale-aware lower-casing
// would turn "I" into a dotless i on Turkish systems.
std::string LowerAscii(std::string_view key);

// Fills the text element on its object from one string id, when it first runs and on
// resetTranslate.
class TrText : public Component {
public:
    std::string groupId;  // the authoring tool's group; not read at run time
    std::string stringId;

    void resetTranslate();

protected:
    void Start() override { resetTranslate(); }
};

// Fills a chosen text element from a list of string ids, by index or at random, and hands out
// translated strings of the list.
class TrString : public Component {
public:
    struct TrStringElement {
        std::string OriginalText;  // for the authoring tool; not read at run time
        std::string stringId;
    };

    Ref<Text> TextToWrite;
    int CurrentIndex = -1;
    bool FillOnStart = false;
    bool FillRandom = false;
    std::string groupId;
    std::vector<TrStringElement> strings;

    void UseIndex(int i);
    void UseRandom();
    void resetTranslate();
    std::string GetStringIndex(int i) const;
    std::string GetStringRandom() const;

protected:
    void OnEnable() override;
};

// Shows, on the image element of its object, the sprite for the current language.
class TrImage : public Component {
public:
    struct TranslationEntry {
        std::string languageId;
        std::shared_ptr<const Sprite> image;
    };

    std::shared_ptr<const Sprite> defaultImage;
    std::vector<TranslationEntry> Images;

    void ResetImage();
    // What adding or resetting the component does where scenes are authored: one entry, showing
    // defaultImage, for each language of the table that Images lacks.
    void Reset();

protected:
    void Start() override { ResetImage(); }
};

}  // namespace tuvik
