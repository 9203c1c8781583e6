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
    const double viewWidth = view ? view->rect().size.x : 0;
    const double itemWidth = first ? first->rect().size.x : 0;
    const double fitting = itemWidth > 0 ? viewWidth / itemWidth : 0;
    if (!view || !(itemWidth > 0) || !(viewWidth >= 0) || !std::isfinite(fitting)) {
        Log::Error("SimpleSnapScroll on \"" + gameObject().name() +
                   "\": needs a view and a content whose first item has a width; the strip stays still");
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
    if (RectTransform* content = Content.get()) content->anchoredPosition = {TargetIndex * -kItemStep, 0};
}

}  // namespace tuvik
