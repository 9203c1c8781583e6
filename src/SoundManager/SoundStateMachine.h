#pragma once
#include <memory>
#include <string>

#include "platform/anim/StateMachineBehaviour.h"

namespace tuvik {
class AudioClip;
}

namespace tuvik::SoundManager {

// What the animation-state sounds share: one entry of the list, drawn at random, plays when the
// state is entered or `timeToStart` seconds into it (at most once per visit, also in a looping
// state), and the sound it started can be stopped when the state is left.
//
// Settings, from the controller: `soundData` names the table asset, `sound` lists the entries
// separated by commas ("0, 2, 5" or "hello, bye"; "" for none).
class StateSound : public StateMachineBehaviour {
public:
    std::string soundData;
    std::string sound;
    float timeToStart = 0;  // seconds into the state; 0 or less: on entry
    bool loop = false;      // the loop flag the sound manager gets; a looping sound is always stopped on exit
    bool stopSound = true;  // stop the sound on exit

    // Run-time, reset on every entry.
    float timeToStartNormalize = 0;
    bool isSoundLaunched = false;

    void Fields(FieldVisitor& v) override;
    Result<void> CheckSettings(const AnimatorController& controller) const override;
    void OnStateEnter(Animator&, const AnimatorStateInfo& info, int) override;
    void OnStateUpdate(Animator&, const AnimatorStateInfo& info, int) override;
    void OnStateExit(Animator&, const AnimatorStateInfo&, int) override;

protected:
    // Whether the entry is one the table can be asked for ("" when it is, else why not).
    virtual std::string CheckEntry(const std::string& entry) const = 0;
    // The clip of a listed entry in the table, null when there is none.
    virtual std::shared_ptr<AudioClip> Lookup(const std::string& entry) const = 0;

private:
    void Launch();

    std::shared_ptr<AudioClip> started_;  // what this visit started, for the exit
};

// Entries are indices into a SoundsData table.
class SoundStateMachine : public StateSound {
protected:
    std::string CheckEntry(const std::string& entry) const override;
    std::shared_ptr<AudioClip> Lookup(const std::string& entry) const override;
};

// Entries are string ids of a TrSoundsData table, spoken in the app's language.
class TrSoundStateMachine : public StateSound {
protected:
    std::string CheckEntry(const std::string&) const override { return {}; }
    std::shared_ptr<AudioClip> Lookup(const std::string& entry) const override;
};

// Registers SoundStateMachine, TrSoundStateMachine and SoundBankEvent under their class names; call it before
// loading controllers that use them. Calling it again does nothing.
void RegisterSoundBehaviours();

}  // namespace tuvik::SoundManager
