#include "SoundManager/SoundBank.h"

#include <memory>

#include "SoundManager/SSoundManager.h"
#include "SoundManager/UISound.h"
#include "ads/SAdsManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Random.h"

namespace tuvik::SoundManager {

Ref<SoundBank> SoundBank::instance;

namespace {
ProcessStateReset resetInstance{"SoundBank.instance", ResetStage::SceneInstances, [] { SoundBank::instance.reset(); }};
}  // namespace

void SoundBank::Awake() {
    instance = Ref<SoundBank>(this);
    RegisterInvokable("SayHello", &SoundBank::SayHello);
}

void SoundBank::Start() {
    auto* ads = SAdsManager::instance.get();
    if (!ads) {
        Log::Error("SoundBank: there is no ad manager; ads will not silence the app");
        return;
    }
    ads->m_InterstitialOpen.AddListener(this, &SoundBank::AdOpened);
    ads->m_InterstitialClose.AddListener(this, &SoundBank::AdClosed);
    ads->m_VideoRewardOpen.AddListener(this, &SoundBank::AdOpened);
    ads->m_VideoRewardClose.AddListener(this, &SoundBank::AdClosed);
    subscribed_ = true;
}

void SoundBank::OnDestroy() {
    auto* ads = SAdsManager::instance.get();
    if (!subscribed_ || !ads) return;
    ads->m_InterstitialOpen.RemoveListener(this, &SoundBank::AdOpened);
    ads->m_InterstitialClose.RemoveListener(this, &SoundBank::AdClosed);
    ads->m_VideoRewardOpen.RemoveListener(this, &SoundBank::AdOpened);
    ads->m_VideoRewardClose.RemoveListener(this, &SoundBank::AdClosed);
}

void SoundBank::MuteAudio() { SSoundManager::GetInstance().mute_all(); }

void SoundBank::AdOpened() {
    if (mutedForAd_) return;
    MuteAudio();
    mutedForAd_ = true;
}

void SoundBank::AdClosed() {
    if (!mutedForAd_) return;
    MuteAudio();
    mutedForAd_ = false;
}

void SoundBank::Play(const Ref<UISound>& category, int entry) {
    if (auto* sound = category.get()) sound->Play(entry);
}

void SoundBank::PlayNormal(int idx) { Play(normal, idx); }
void SoundBank::Inactivity(int idx) { Play(normalInactive, idx); }
void SoundBank::HeadTouch(int idx) { Play(normal, idx + 5); }
void SoundBank::ToeTouch(int idx) { Play(normal, idx + 2); }
void SoundBank::TorsoTouch(int idx) { Play(normal, idx); }
void SoundBank::HandTouch() { Play(normal, 7); }
void SoundBank::Blink() { Play(normal, 8); }

void SoundBank::Welcome() {
    Play(normal, 9);
    const UISound* sounds = normal.get();
    const std::shared_ptr<AudioClip> jingle = sounds ? sounds->Clip(9) : nullptr;
    Invoke("SayHello", jingle ? static_cast<float>(jingle->samples()) / static_cast<float>(jingle->frequency()) : 0);
}

void SoundBank::SayHello() { Play(normal, 10); }

void SoundBank::DancePlayLoop(int idx) {
    SSoundManager& manager = SSoundManager::GetInstance();
    const UISound* loops = danceLoop.get();
    if (std::shared_ptr<AudioClip> loop = loops ? loops->Clip(idx) : nullptr)
        manager.playMusic(loop, loops->PlayOnLoop);
    else
        manager.stopMusic();
}

void SoundBank::StopDanceLoop() { SSoundManager::GetInstance().stopMusic(); }

void SoundBank::AnimalPlay(int idx) { Play(animals, idx); }
void SoundBank::AnimalSuccess() { Play(animalsResult, Random::Range(0, 3)); }
void SoundBank::AnimalFail() { Play(animalsResult, Random::Range(3, 6)); }
void SoundBank::PlayEnterInstrument(int idx) { Play(instruments, idx); }
void SoundBank::PlayExitInstrument(int idx) { Play(instrumentsExit, idx); }

void SoundBank::StopAllSounds() {
    CancelInvoke("SayHello");
    for (const Ref<UISound>* category :
         {&UI, &normal, &normalInactive, &animals, &animalsResult, &instruments, &instrumentsExit})
        if (auto* sound = category->get()) sound->StopAll();
}

void SoundBankEvent::Fields(FieldVisitor& v) {
    v("type", type);
    v("useEnter", useEnter);
}

Result<void> SoundBankEvent::CheckSettings(const AnimatorController&) const {
    if (type < SBT_INACTIVIY || type > SBT_WELCOME)
        return Error{"type " + std::to_string(type) + " is not a sound bank type (0 to 6)"};
    return {};
}

void SoundBankEvent::PlayFor(const Animator& animator) const {
    SoundBank* bank = SoundBank::instance.get();
    if (!bank) {
        Log::Error("SoundBankEvent: there is no sound bank");
        return;
    }
    auto play = [](const Ref<UISound>& category, int entry) {
        if (auto* sound = category.get()) sound->Play(entry);
    };
    switch (type) {
        case SBT_INACTIVIY: play(bank->normalInactive, animator.GetInteger("Inactivity")); break;
        case SBT_HEADTOUCH: bank->HeadTouch(animator.GetInteger("HeadPlay")); break;
        case SBT_TOETOUCH: bank->ToeTouch(animator.GetInteger("ToePlay")); break;
        case SBT_CHESTTOUCH: play(bank->normal, animator.GetInteger("TorsoPlay")); break;
        case SBT_HANDTOUCH: bank->HandTouch(); break;
        case SBT_BLINT: bank->Blink(); break;
        case SBT_WELCOME: bank->Welcome(); break;
    }
}

void SoundBankEvent::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    if (useEnter) PlayFor(animator);
}

void SoundBankEvent::OnStateExit(Animator& animator, const AnimatorStateInfo&, int) {
    // On exit the welcome plays nothing: only the inactivity to blink types have an exit line.
    if (!useEnter && type != SBT_WELCOME) PlayFor(animator);
}

}  // namespace tuvik::SoundManager
