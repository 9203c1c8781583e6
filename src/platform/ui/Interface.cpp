/*
 * Gathers the live elements of all live canvases into one flat list, back to front. A pass over
 * the engine's objects finds the canvases, a sort orders them, and a depth-first walk below each
 * appends its elements. The list is built afresh on each call.
 */
#include "platform/ui/Interface.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {
namespace {

void Collect(GameObject& object, std::vector<RectTransform*>& out) {
    if (!object.activeSelf()) return;
    // A disabled or missing RectTransform leaves out only this object; its children are still
    // visited.
    if (auto* rect = object.GetComponent<RectTransform>(); rect && rect->isActiveAndEnabled()) out.push_back(rect);
    for (GameObject* child : object.children())
        if (!child->GetComponent<Canvas>()) Collect(*child, out);  // a nested canvas is drawn as its own
}

}  // namespace

std::vector<RectTransform*> InterfaceInDrawOrder(Engine& engine) {
    std::vector<Canvas*> canvases;
    engine.ForEachObject([&](GameObject& object) {
        if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled()) canvases.push_back(canvas);
    });
    // Stable, so canvases of equal sortingOrder stay in the order the engine visited them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<RectTransform*> elements;
    for (Canvas* canvas : canvases) {
        GameObject& root = canvas->gameObject();
        if (auto* rect = root.GetComponent<RectTransform>(); rect && rect->isActiveAndEnabled()) elements.push_back(rect);
        for (GameObject* child : root.children())
            if (!child->GetComponent<Canvas>()) Collect(*child, elements);
    }
    return elements;
}

}  // namespace tuvik
