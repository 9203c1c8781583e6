#include "tweens/UIUVPositionTween.h"

#include "platform/ui/RawImage.h"

namespace tuvik {

void UIUVPositionTween::OnEnable() {
    PlayingTween::OnEnable();
    Write(FromXY);
}

void UIUVPositionTween::PlayTween(bool reset) {
    Note("PlayTween", reset);
    Forward(reset);
}

void UIUVPositionTween::Write(glm::vec2 position) {
    // The first enable comes before the first run: the image is looked up by whichever comes first.
    if (auto* raw = Find(rawImage)) {
        raw->uvRect.x = position.x;
        raw->uvRect.y = position.y;
    }
}

void UIUVPositionTween::SetFrom() {
    if (const auto* raw = Find(rawImage)) FromXY = {raw->uvRect.x, raw->uvRect.y};
}

void UIUVPositionTween::SetTo() {
    if (const auto* raw = Find(rawImage)) ToXY = {raw->uvRect.x, raw->uvRect.y};
}

}  // namespace tuvik
