#include "ui/ImageLerp.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/NumberText.h"

namespace tuvik {

void ImageLerp::Awake() { image_ = gameObject().GetComponent<Image>(); }

void ImageLerp::Start() {
    if (ImagesList.empty())
        Log::Error("ImageLerp on \"" + gameObject().name() + "\": ImagesList is empty; nothing is shown");
    currentValue = 0;
    Show();
}

void ImageLerp::SetValue(float value) {
    if (std::isnan(value)) {
        Log::Error("ImageLerp on \"" + gameObject().name() + "\": Value nan refused; it stays " +
                   NumberText::Float("", currentValue));
        return;
    }
    currentValue = std::clamp(value, 0.0f, 1.0f);
    Show();
}

void ImageLerp::Show() const {
    Image* image = image_.get();
    if (!image || ImagesList.empty()) return;
    // Truncated: each sprite but the last covers an equal stretch of the values.
    const auto index = static_cast<std::size_t>(static_cast<float>(ImagesList.size() - 1) * currentValue);
    image->SetSprite(ImagesList[index]);
}

}  // namespace tuvik
