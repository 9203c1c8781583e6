#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class PointerTarget;

// The transparency and the say of a part of the interface over everything under its object:
// `alpha` multiplies the opacity drawn (groups inside groups multiply), `interactable` false makes
// its buttons and toggles deaf, `blocksRaycasts` false lets the pointer through it.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The product of the alphas of the live groups on the object and above it.
    static float AlphaOf(const GameObject& object);
    static bool InteractableAt(const GameObject& object);
    static bool BlocksRaycastsAt(const GameObject& object);
};

// A clickable interface element: a click on its object's UI target raises onClick while it is
// interactable (and no group above it says otherwise). The target is added when there is none.
class Button : public Component {
public:
    bool interactable = true;
    Notification<> onClick;

    void Press();  // as a click does

protected:
    void Awake() override;
};

class Toggle;

// Toggles of which at most one is on (none, when switching off is allowed).
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // Every toggle of the group off, each telling its listeners.
    void SetAllTogglesOff(bool sendCallback = true);
    bool AnyTogglesOn() const;
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    // Switches the group's other toggles off: told when the change that caused it is told.
    void TurnOthersOff(Toggle& on, bool sendCallback);

    std::vector<Ref<Toggle>> toggles_;
};

// An on-off interface element. A click flips it (in a group that does not allow switching off,
// clicking the one that is on leaves it on). Switched on, it switches the others of its group off,
// silently when it was switched on silently.
class Toggle : public Component {
public:
    bool interactable = true;
    Notification<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);                // tells onValueChanged when the value changes
    void SetIsOnWithoutNotify(bool on);   // tells nobody
    void SetGroup(ToggleGroup* group);    // null: none
    ToggleGroup* group() const { return group_.get(); }

    void Press();  // as a click does

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool sendCallback);

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

// A value between minValue and maxValue, set by pressing and dragging along its rectangle from left
// to right (whole numbers only, when asked).
class Slider : public Component {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    Notification<float> onValueChanged;

    float value() const { return value_; }
    float normalizedValue() const;
    // Within the range, whichever way round its ends are (not rounded).
    float Clamped(float v) const;
    void SetValue(float v);               // clamped (and rounded); tells onValueChanged of a change
    void SetValueWithoutNotify(float v);

protected:
    void Awake() override;

private:
    void Set(float v, bool sendCallback);
    void FollowPointer();

    float value_ = 0.0f;
};

}  // namespace tuvik
