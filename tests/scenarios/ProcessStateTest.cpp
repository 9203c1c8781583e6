// Every piece of process-wide state the app has, as the one reset sees it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/Assets.h"
#include "platform/core/ProcessState.h"
#include "SoundManager/SSoundManager.h"
#include "activities/PianoKey.h"
#include "localisation/Translation.h"
#include "startup/SGamePackageSave.h"
#include "startup/SPermanetVariables.h"
#include "startup/SSaveLoad.h"
#include "support/EngineFixture.h"
#include "tweens/TweenComponent.h"
#include "voice/MicrophonePermission.h"
#include "voice/TalkListen.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

// Dirties process-wide state by hand, calls one ResetAll and checks that the touched values are
// back where they started. Listener does nothing when called: it only gives the two static events
// a subscriber for the reset to drop.
class Listener : public Component {
public:
    void Heard() {}
    void HeardTween(const TweenCallEvent&) {}
};

TEST(ProcessStateEntries, AreListedInResetOrderAndEachIsReset) {
    // ElementsAre matches the whole list in order, so an entry added, renamed or moved fails here.
    // The names run alphabetically within three groups, which begin at AnimationCtrl,
    // SGamePackageSave and Assets.
    EXPECT_THAT(ProcessState::Entries(), ElementsAre("AnimationCtrl.instance", "InstrumentAnimationEvent.otherAninator", "SAdsManager.instance", "SimplePackedAnimation.Shown", "SoundBank.instance", "TalkListen.instance", "TweenComponent.Called", "SGamePackageSave.current",
                                                     "SSaveLoad", "SSoundManager.instance", "Translation.instance", "Assets",
                                                     "ClipStore", "MicrophonePermission.showed", "NumberText", "PianoKey", "SPermanetVariables", "SoundTableStore", "Sprites"));
    // Lives to the end of the test, so the object and its components still exist during the reset:
    // what is cleared below was not cleared by their destruction.
    Engine engine;
    auto& object = engine.CreateScene("s").CreateObject("o");
    object.AddComponent<TalkListen>();
    auto& listener = object.AddComponent<Listener>();
    SSaveLoad::loadFinish.AddListener(&listener, &Listener::Heard);
    TweenComponent::Called.AddListener(&listener, &Listener::HeardTween);
    SGamePackageSave::GetInstance();
    Assets::Register("x", "1");
    SoundManager::SSoundManager::GetInstance();
    // This and the values below differ from what is expected after the reset; otherwise those
    // checks would pass even if nothing were reset.
    Translation::GetInstance().SelectedLanguage = Translation::LNG_RU;
    SPermanetVariables::isMicrophonePermitted = true;
    SPermanetVariables::isMicrophoneShow = true;
    PianoKey::KeyPressing = true;
    PianoKey::Instrument = PianoKey::KEY_GUITARRA;
    MicrophonePermission::showed = true;
    // Without these two preconditions, the checks for an empty instance and an expired package
    // could pass on state that was never set.
    ASSERT_TRUE(TalkListen::instance);
    ASSERT_FALSE(SSaveLoad::pkgInstance.expired());

    ProcessState::ResetAll();
    EXPECT_FALSE(TalkListen::instance);
    EXPECT_FALSE(SoundManager::SSoundManager::instance);
    EXPECT_EQ(SGamePackageSave::current, nullptr);
    EXPECT_TRUE(SSaveLoad::pkgInstance.expired());
    EXPECT_FALSE(SSaveLoad::loadFinish.HasListeners());
    EXPECT_FALSE(TweenComponent::Called.HasListeners());
    EXPECT_FALSE(SPermanetVariables::isMicrophonePermitted);
    EXPECT_FALSE(SPermanetVariables::isMicrophoneShow);
    EXPECT_FALSE(PianoKey::KeyPressing);
    EXPECT_FALSE(MicrophonePermission::showed);
    EXPECT_EQ(PianoKey::Instrument, PianoKey::KEY_PIANO);
    EXPECT_EQ(Assets::Text("x").value(), std::nullopt);
    // Read through GetInstance(), so this looks at the service handed out after the reset: LNG_RU
    // from above must not survive in it.
    EXPECT_EQ(Translation::GetInstance().SelectedLanguage, -1) << "a fresh service";
}

}  // namespace
}  // namespace tuvik
