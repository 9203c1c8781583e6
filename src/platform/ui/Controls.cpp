/*
 * Turns pointer events on interface objects into button clicks, toggle switches and slider values,
 * gated by the canvas groups on the object and above it. Buttons, toggles and sliders hook the
 * object's pointer target in Awake, so the pointer reaches them only after that. The pointer
 * handlers check interactivity but the setters do not, so code can still change a control the user
 * cannot. Toggle and Slider each store a new value in Set before raising onValueChanged, so a
 * listener that reads the control sees the new state.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {
namespace {

// Climbs from the object itself to its root, skipping groups that are not live. With no live group
// on the way, the callers keep their starting values: opaque, interactable and blocking.
template <class F>
void ForEachGroup(const GameObject& object, F&& f) {
    for (const GameObject* at = &object; at; at = at->parent())
        if (const auto* group = at->GetComponent<CanvasGroup>(); group && group->isActiveAndEnabled()) f(*group);
}

// The object's UI target, made when there is none.
PointerTarget& TargetOf(GameObject& object) {
    auto* target = object.GetComponent<PointerTarget>();
    if (!target) target = &object.AddComponent<PointerTarget>();
    target->layer = PointerTarget::Layer::UI;
    return *target;
}

}  // namespace

float CanvasGroup::AlphaOf(const GameObject& object) {
    float alpha = 1.0f;
    // Each alpha is clamped before it multiplies, so one group cannot undo another's fading:
    // alphas 2 and 0.5 give 0.5, not 1.
    ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= std::clamp(g.alpha, 0.0f, 1.0f); });
    return alpha;
}

bool CanvasGroup::InteractableAt(const GameObject& object) {
    bool interactable = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { interactable = interactable && g.interactable; });
    return interactable;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject& object) {
    bool blocks = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
    return blocks;
}

void Button::Awake() { TargetOf(gameObject()).PointerClick.AddListener(this, &Button::Press); }

void Button::Press() {
    if (interactable && CanvasGroup::InteractableAt(gameObject())) onClick.Raise();
}

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end()) toggles_.push_back(Ref<Toggle>(toggle));
}

void ToggleGroup::Unregister(Toggle& toggle) {
    // Entries whose toggle is already gone are swept out along the way.
    std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

void ToggleGroup::TurnOthersOff(Toggle& on, bool sendCallback) {
    const auto toggles = toggles_;  // a listener may change the group
    for (const auto& t : toggles)
        if (Toggle* other = t.get(); other && other != &on && other->isOn()) other->Set(false, sendCallback);
}

// Does not consult allowSwitchOff, which only limits presses, so the group can end up with none
// on.
void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const auto toggles = toggles_;
    for (const auto& t : toggles)
        if (Toggle* toggle = t.get(); toggle && toggle->isOn()) toggle->Set(false, sendCallback);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

void Toggle::Awake() { TargetOf(gameObject()).PointerClick.AddListener(this, &Toggle::Press); }

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->Unregister(*this);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->Unregister(*this);
    group_ = Ref<ToggleGroup>(group);
    if (group) {
        group->Register(*this);
        // A toggle that joins while on wins over the one already on, which goes off without
        // telling its listeners.
        if (isOn_) group->TurnOthersOff(*this, false);
    }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool sendCallback) {
    if (isOn_ == on) return;
    // Stored before the others are switched off, so their listeners, told before this toggle's
    // own, already see it on.
    isOn_ = on;
    if (on)
        if (ToggleGroup* g = group_.get()) g->TurnOthersOff(*this, sendCallback);
    if (sendCallback) onValueChanged.Raise(on);
}

void Toggle::Press() {
    if (!interactable || !CanvasGroup::InteractableAt(gameObject())) return;
    ToggleGroup* g = group_.get();
    if (isOn_ && g && !g->allowSwitchOff) return;  // the one on stays on
    SetIsOn(!isOn_);
}

void Slider::Awake() {
    auto& target = TargetOf(gameObject());
    target.PointerDown.AddListener(this, &Slider::FollowPointer);
    target.PointerDrag.AddListener(this, &Slider::FollowPointer);
}

float Slider::normalizedValue() const {
    // Equal ends would divide by zero. Reversed ends work: from 10 to 0, a value of 7.5 gives -2.5
    // / -10 = 0.25.
    return maxValue == minValue ? 0.0f : std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

// std::clamp needs its low bound first, hence the sorting of the ends.
float Slider::Clamped(float v) const { return std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue)); }

void Slider::Set(float v, bool sendCallback) {
    // A NaN would pass through the clamp and differ from every stored value, so it is dropped here
    // with the infinities.
    if (!std::isfinite(v)) return;
    v = Clamped(v);
    if (wholeNumbers) v = std::round(v);
    // Compared after clamping and rounding, so a drag from 3.2 to 3.4 in whole numbers stays at 3
    // and raises nothing.
    if (v == value_) return;
    value_ = v;
    if (sendCallback) onValueChanged.Raise(v);
}

void Slider::FollowPointer() {
    if (!interactable || !CanvasGroup::InteractableAt(gameObject())) return;
    const auto* rect = gameObject().GetComponent<RectTransform>();
    if (!rect) return;
    const InputSystem& input = InputSystem::Of(engine());
    const UiRect on = rect->screenRect(input.screenSize());
    if (!(on.size.x > 0)) return;
    // Only x counts, and a pointer dragged past an edge holds that end. With the left edge at 100
    // and a width of 200, a pointer at 150 gives 0.25, which is 2.5 in a range from 0 to 10.
    const float t = std::clamp((input.pointerPosition().x - on.min.x) / on.size.x, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * t);
}

}  // namespace tuvik
