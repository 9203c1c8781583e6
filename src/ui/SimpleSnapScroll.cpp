#include "ui/SimpleSnapScroll.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {

void SimpleSnapScroll::Start() { StartRoutine(Measure()); }

Routine SimpleSnapScroll::Measure() {
    co_await NextFrame{};
    const RectTransform* view = ViewPort.get();
    const RectTransform* content = Content.get();
    const RectTransform* first = content && !content->gameObject().children().empty()
                                     ? content->gameObject().children().front()->GetComponent<RectTransform>()
                                     : nullptr;
    const int axis = Vertical ? 1 : 0;
    const double viewLength = view ? view->rect().size[axis] : 0;
    const double itemLength = first ? first->rect().size[axis] : 0;
    const double fitting = itemLength > 0 ? viewLength / itemLength : 0;
    if (!view || !(itemLength > 0) || !(viewLength >= 0) || !std::isfinite(fitting)) {
        Log::Error("SimpleSnapScroll on \"" + gameObject().name() + "\": needs a view and a content whose first item has a " +
                   (Vertical ? "height" : "width") + "; the strip stays still");
        TopLimitIndex = -1;  // nothing to page
        co_return;
    }
    const auto& items = content->gameObject().children();
    const auto active =
        std::count_if(items.begin(), items.end(), [](const GameObject* item) { return item->activeSelf(); });
    // Halves to even, as the default rounding mode does.
    const double limit = static_cast<double>(active) - std::nearbyint(fitting);
    TopLimitIndex = static_cast<int>(std::max(limit, static_cast<double>(INT_MIN)));
}

void SimpleSnapScroll::Next() { MoveTo(TargetIndex + 1); }

void SimpleSnapScroll::Prev() { MoveTo(TargetIndex - 1); }

void SimpleSnapScroll::MoveTo(int index) {
    if (TopLimitIndex < 0) return;  // every item fits in the view: nothing to page
    TargetIndex = std::clamp(index, 0, TopLimitIndex);
    const float offset = static_cast<float>(TargetIndex) * kItemStep;
    if (RectTransform* content = Content.get())
        content->anchoredPosition = Vertical ? glm::vec2(0, offset) : glm::vec2(-offset, 0);
}

}  // namespace tuvik
