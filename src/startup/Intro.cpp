#include "startup/Intro.h"

#include "SoundManager/SSoundManager.h"
#include "localisation/Translation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoading.h"
#include "platform/ui/Controls.h"
#include "startup/SGamePackageSave.h"
#include "startup/SSaveLoad.h"
#include "voice/UIMicrophoneIntro.h"

namespace tuvik {

void Intro::ApplyFrameSettings(Application& application) {
    application.vSyncCount = 0;
    application.targetFrameRate = 25;
    application.multiTouchEnabled = false;
    application.sleepTimeout = Application::kNeverSleep;
}

void Intro::Start() {
    ApplyFrameSettings(engine().application());
    SGamePackageSave::GetInstance();
    Translation::GetInstance();
}

void Intro::LoadData() {
    // The logo's end comes once; should it come again, the saved game is not read twice.
    if (loadingData_) return;
    loadingData_ = true;
    SSaveLoad::loadFinish.AddListener(this, &Intro::SetupSystems);
    SSaveLoad::load(true);
}

void Intro::SetupSystems() {
    SSaveLoad::loadFinish.RemoveListener(this, &Intro::SetupSystems);
    Translation::GetInstance().SetSelectedLanguage(Translation::LNG_NULL);
    SoundManager::SSoundManager::GetInstance();
    UIMicrophoneIntro* prompt = microIntro.get();
    if (!prompt) {
        Log::Error("Intro: no microphone prompt in the scene; going on without asking");
        GotoNextScene();
        return;
    }
    prompt->microphoneFinish.AddListener(this, &Intro::GotoNextScene);
    prompt->showMicrophoneDialog();
}

void Intro::GotoNextScene() {
    Log::Info("GotoNextScene");
    if (UIMicrophoneIntro* prompt = microIntro.get()) prompt->microphoneFinish.RemoveListener(this, &Intro::GotoNextScene);
    // A raise already under way still calls a listener removed during it: one load is enough.
    if (loadingScene_) return;
    loadingScene_ = true;
    StartRoutine(AsynchronousLoad(kMainScene));
}

Routine Intro::AsynchronousLoad(int _story_idx) {
    co_await NextFrame{};
    load_ = engine().sceneManager().LoadSceneAsync(_story_idx);
    if (load_->refused()) co_return;
    load_->allowSceneActivation = false;
    while (!load_->isDone()) {
        // The engine holds a held-back load at exactly 0.9; the comparison only guards a rounding.
        const Slider* bar = loadBar.get();
        const bool shown = !bar || bar->value() >= bar->maxValue;
        if (load_->progress() >= 0.9f && shown) load_->allowSceneActivation = true;
        co_await NextFrame{};
    }
}

std::optional<float> Intro::LoadProgress() const {
    if (!load_) return std::nullopt;
    return load_->progress();
}

}  // namespace tuvik
