/*
 * Tells watching components when the size of their object's RectTransform has changed since the
 * last layout. Each Layout drops the dead entries, measures the rest, and only then calls the
 * listeners, from a separate list, so a listener may call Watch meanwhile.
 */
#include "platform/ui/InterfaceLayout.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Guard.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {

InterfaceLayout& InterfaceLayout::Of(Engine& engine) {
    if (auto* existing = engine.FindSystem<InterfaceLayout>()) return *existing;
    return engine.AddSystem(std::make_unique<InterfaceLayout>());
}

// Only the component's life is tracked, so the listener must live at least as long as it does.
void InterfaceLayout::Watch(Component& component, RectSizeListener& listener) {
    watched_.push_back({.component = component.weak_from_this(), .listener = &listener});
}

void InterfaceLayout::Layout(const Time&) {
    std::erase_if(watched_, [](const Watched& w) { return w.component.expired(); });
    // Every size is taken in before anyone hears, so that what a listener changes waits for the next
    // frame; the components are held meanwhile, in case a listener destroys one.
    std::vector<std::pair<std::shared_ptr<Component>, RectSizeListener*>> changed;
    for (Watched& w : watched_) {
        auto component = w.component.lock();
        const auto* element = component->gameObject().GetComponent<RectTransform>();
        if (!element) continue;
        const glm::vec2 size = element->rect().size;
        // The first measurement is just a baseline and is not told. A change met while the
        // component is disabled is stored too, and not told later.
        const bool heard = w.measured && size != w.size;
        w.size = size;
        w.measured = true;
        if (heard && component->isActiveAndEnabled()) changed.emplace_back(std::move(component), w.listener);
    }
    for (const auto& entry : changed) {
        const Component& component = *entry.first;
        RectSizeListener* listener = entry.second;
        // Asked again because an earlier listener may have disabled this component.
        if (component.isActiveAndEnabled())
            CallGuarded([&] { listener->OnRectTransformDimensionsChange(); },
                        [&] { return "OnRectTransformDimensionsChange on \"" + component.gameObject().name() + "\""; });
    }
}

}  // namespace tuvik
