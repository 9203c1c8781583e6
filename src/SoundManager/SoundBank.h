#pragma once
#include <cstdint>

#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tuvik::SoundManager {

class UISound;

// The character's voice outside listen-and-repeat: eight categories of sounds (each a UISound of
// the scene), played by category and entry number, and the silence during full-screen ads.
class SoundBank : public Component {
public:
    static Ref<SoundBank> instance;

    Ref<UISound> UI;
    Ref<UISound> normal;          // torso 0-1, toe 2-4, head 5-6, hand 7, blink 8, welcome jingle 9, hello 10
    Ref<UISound> normalInactive;  // one per inactivity variant
    Ref<UISound> danceLoop;       // one loop per dance, played on the music player
    Ref<UISound> animals;         // one call per animal
    Ref<UISound> animalsResult;   // 0-2 success, 3-5 failure
    Ref<UISound> instruments;     // picked up: 0 piano, 1 trumpet, 2 cymbals, 3 guitar, 4 drum
    Ref<UISound> instrumentsExit;  // put down, the same numbering

    void PlayNormal(int idx);
    void Inactivity(int idx);
    void HeadTouch(int idx);
    void ToeTouch(int idx);
    void TorsoTouch(int idx);
    void HandTouch();
    void Blink();
    // The welcome jingle, then, as it ends, his spoken hello: the jingle is never cut.
    void Welcome();
    // The dance's music on the sound manager's music player, in place of the one playing, so that
    // it cuts no line; an entry outside the list stops it.
    void DancePlayLoop(int idx);
    void StopDanceLoop();
    void AnimalPlay(int idx);
    void AnimalSuccess();
    void AnimalFail();
    void PlayEnterInstrument(int idx);
    void PlayExitInstrument(int idx);
    // Every effect, and a hello still to come; the dance's music goes on until StopDanceLoop.
    void StopAllSounds();

    // Whether the bank has muted the app for an ad that is showing.
    bool mutedForAd() const { return mutedForAd_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void MuteAudio();
    // An ad opening mutes the app and its closing unmutes it. Which of the two the bank has done
    // is remembered, so an opening or closing reported twice, or alone, never leaves the app
    // muted with no ad showing, nor an ad audible.
    void AdOpened();
    void AdClosed();
    static void Play(const Ref<UISound>& category, int entry);
    void SayHello();

    bool mutedForAd_ = false;
    bool subscribed_ = false;
};

// Plays the sound bank's line for its state, on entry or on exit, with the variant the state
// machine chose.
class SoundBankEvent : public StateMachineBehaviour {
public:
    enum SoundBankType : std::int32_t {
        SBT_INACTIVIY = 0, SBT_HEADTOUCH, SBT_TOETOUCH, SBT_CHESTTOUCH, SBT_HANDTOUCH, SBT_BLINT, SBT_WELCOME
    };
    std::int32_t type = SBT_INACTIVIY;
    bool useEnter = true;

    void Fields(FieldVisitor& v) override;
    Result<void> CheckSettings(const AnimatorController& controller) const override;
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& info, int layer) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& info, int layer) override;

private:
    void PlayFor(const Animator& animator) const;
};

}  // namespace tuvik::SoundManager
