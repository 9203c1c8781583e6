#include "ui/SnapListView.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RectTransform.h"
#include "ui/SimpleSnapScroll.h"

namespace tuvik {
namespace {

// Within the view, give or take a rounding of the layout's sums.
bool Inside(const UiRect& item, const UiRect& view) {
    constexpr float kSlack = 0.01f;
    return item.min.x >= view.min.x - kSlack && item.min.y >= view.min.y - kSlack &&
           item.max().x <= view.max().x + kSlack && item.max().y <= view.max().y + kSlack;
}

}  // namespace

void SnapListView::Update() {
    const SimpleSnapScroll* strip = scroll.get();
    if (!strip) return;
    for (const Ref<GameObject>& arrow : arrows)
        if (GameObject* a = arrow.get()) a->SetActive(strip->pages());
    const RectTransform* view = strip->ViewPort.get();
    const RectTransform* content = strip->Content.get();
    if (!view || !content) return;
    const UiRect shown = view->canvasRect();
    for (GameObject* item : content->gameObject().children()) {
        const auto* rect = item->GetComponent<RectTransform>();
        if (!rect) continue;
        auto* group = item->GetComponent<CanvasGroup>();
        if (!group) group = &item->AddComponent<CanvasGroup>();
        const bool in = Inside(rect->canvasRect(), shown);
        group->alpha = in ? 1.0f : 0.0f;
        group->interactable = group->blocksRaycasts = in;
    }
}

}  // namespace tuvik
