#pragma once
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Component.h"
#include "platform/core/Notification.h"

namespace tuvik {

// Where a layer's current state is: what behaviours and GetCurrentAnimatorStateInfo see.
struct AnimatorStateInfo {
    std::string name;
    std::string clip;
    float normalizedTime = 0;  // time in the state ÷ (length ÷ speed); 2.5 is two and a half plays
    float length = 0;          // seconds of the clip at speed 1
    float speed = 0;
    bool loop = false;
};

class Animator;

// Raised for every parameter set through the setters (not for triggers that transitions consume).
struct AnimatorParameterEvent {
    const Animator& animator;
    std::string_view name;
    AnimatorParameterType type;
    AnimatorValue value;  // a trigger's: true for SetTrigger, false for ResetTrigger
};

// Raised when a layer enters a state, before the state's behaviours get their OnStateEnter.
struct AnimatorStateEvent {
    const Animator& animator;
    int layer;
    std::string_view state;
};

// Runs a controller's state machine on a scene object. The engine's AnimatorSystem steps every
// live animator once per frame in the Animate slot, after Update, delayed calls and routines, so
// a parameter set in any of those is seen in the same frame. docs/engine.md gives the semantics.
class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    // Synchronous: parameters take the controller's defaults and its behaviours are created at
    // once; each layer's default state is entered in the next step. The old state gets no exit.
    // Null leaves the animator with no controller.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const;

    // Names the controller lacks, and values of another type than the parameter's, are ignored.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    bool GetBool(std::string_view name) const;  // also whether a trigger is set
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;

    // Goes straight to the state at the layer's next step (the old state's exit, then the new one's
    // enter), starting at that normalized time. A later Play before the step replaces it. A state
    // or layer the controller lacks is an error line.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);

    int layerCount() const;
    // An empty info for a layer that does not exist.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

    // The clips the states name. After every step each layer's current state's clip is sampled at
    // the state's time × speed (wrapped when the state loops) and written onto this object's
    // descendants, found by name the first time (RebindPose finds them again, after the hierarchy
    // has changed); a channel whose object is missing is skipped, and a later layer overrides the
    // channels it animates. A transition with a duration blends from the state it leaves over that
    // many seconds. Null: no poses. The state machine is the same with clips or without.
    //
    // A clip's events call their operation on this object's components (GameObject::CallInvokables)
    // as the layer's current state plays past them: once per pass, in the step that reaches them.
    void SetClips(std::shared_ptr<const ClipSet> clips);
    const std::shared_ptr<const ClipSet>& clips() const { return clips_; }
    void RebindPose();

    // The behaviours of the current assignment, in layer, state, behaviour order. They live until
    // the next assignment.
    template <class T>
    T* GetBehaviour() const {
        for (const auto& b : Behaviours())
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetBehaviours() const {
        std::vector<T*> found;
        for (const auto& b : Behaviours())
            if (auto* t = dynamic_cast<T*>(b.get())) found.push_back(t);
        return found;
    }

    Notification<const AnimatorParameterEvent&> ParameterSet;
    Notification<const AnimatorStateEvent&> StateEntered;

protected:
    void Awake() override;

private:
    friend class AnimatorSystem;
    struct Run;
    struct LayerRun;
    struct Pose;

    void Step(double deltaTime);
    // False once a callback has replaced the controller: the rest of the old run's step is dropped.
    bool StepLayer(Run& run, int layer, double deltaTime);
    bool Enter(Run& run, int layer, int state, double normalizedTime);
    bool Exit(Run& run, int layer);
    // The current state's clip events up to where it is now: since the last call, or, entering, at
    // the point it starts.
    bool CallEvents(Run& run, int layer, bool entering);
    enum class Callback { Enter, Update, Exit };
    bool CallBehaviours(Run& run, int layer, Callback callback);
    const AnimatorTransition* FindTransition(const Run& run, int layer) const;
    void Set(std::string_view name, AnimatorParameterType type, AnimatorValue value);
    const AnimatorValue* Get(std::string_view name) const;
    const std::vector<std::unique_ptr<StateMachineBehaviour>>& Behaviours() const;
    void ApplyPose(Run& run);

    std::shared_ptr<const AnimatorController> controller_;
    std::shared_ptr<Run> run_;  // null without a controller
    std::shared_ptr<const ClipSet> clips_;
    std::unique_ptr<Pose> pose_;  // the clips bound to the hierarchy; made at the first step that needs it
    bool clipEvents_ = false;     // whether any clip of the set has events
    std::set<std::string, std::less<>> unheard_;  // clip and operation names no component had, told once
};

}  // namespace tuvik
