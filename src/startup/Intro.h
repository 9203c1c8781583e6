#pragma once
#include <memory>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tuvik {

class AsyncOperation;
struct Application;
class Slider;
class UIMicrophoneIntro;

// The start-up scene's controller: frame settings and the saved-game record first, then, once the
// logo has played, the saved game, the language, the sound manager and the microphone prompt, and
// when the prompt is done the main scene, loaded in the background and switched to.
class Intro : public Component {
public:
    static constexpr int kMainScene = 1;

    Ref<UIMicrophoneIntro> microIntro;
    // Optional: the bar that shows the load; the main scene is switched to once it is full.
    Ref<Slider> loadBar;

    // The whole app runs at 25 frames a second with vertical sync off, one touch at a time, and the
    // screen never sleeps.
    static void ApplyFrameSettings(Application& application);

    void LoadData();
    void SetupSystems();
    void GotoNextScene();

    // The main scene's load, once it has begun: 0 to 1, 0.9 once prepared and waiting to switch.
    std::optional<float> LoadProgress() const;

protected:
    void Start() override;

private:
    Routine AsynchronousLoad(int _story_idx);

    std::shared_ptr<AsyncOperation> load_;
    bool loadingData_ = false;
    bool loadingScene_ = false;
};

}  // namespace tuvik
