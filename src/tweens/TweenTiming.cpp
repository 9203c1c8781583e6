/*
 * Copies the authored timing into the settings of one pass, turning the ease and loop numbers into
 * the tween library's names on the way.
 */
#include "tweens/TweenTiming.h"

#include "platform/tween/TweenSystem.h"

namespace tuvik {

TweenSettings TweenTiming::PassSettings(int width, glm::vec4 from, glm::vec4 to) const {
    TweenSettings settings;
    settings.width = width;
    settings.from = from;
    settings.to = to;
    settings.delay = Delay;
    settings.duration = Duration;
    settings.ease = TweenNames::Ease(Ease);
    settings.loop = TweenNames::Loop(static_cast<int>(Loop));
    settings.realTime = IgnoreTimeScale;
    return settings;
}

}  // namespace tuvik
