#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tuvik {

class Image;
struct Sprite;

// Shows one sprite of a list on the image of its object, picked by a value from 0 to 1 spread
// evenly over the list: the last sprite only at exactly 1. An empty list shows nothing, with an
// error line when the component first runs.
class ImageLerp : public Component {
public:
    std::vector<std::shared_ptr<const Sprite>> ImagesList;

    float Value() const { return currentValue; }
    // Clamped to [0, 1]; a value that is not a number is refused with an error line.
    void SetValue(float value);

protected:
    void Awake() override;
    void Start() override;

private:
    void Show() const;

    Ref<Image> image_;
    float currentValue = 0;
};

}  // namespace tuvik
