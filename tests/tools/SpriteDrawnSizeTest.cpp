// The atlases' sprites against the sizes the app draws them at on the 720x1280 reference screen, as
// the scene builders lay them out: no sprite made clearly larger (more than 10 % both ways) than the
// largest rectangle it is ever drawn in, since the atlas would hold pixels never seen. What is drawn
// is read off the real scenes: every image, in every state its toggles show (each on), each key's
// pressed picture over its key, each animal on a card's face, the start-up logo through its
// animation (its pop of scale), and a raw image showing a window of an atlas's picture, its
// sprite as large as the window's element scaled up to the whole sprite. A sliced sprite is drawn
// at any size and is not weighed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SoundManager/SSoundManager.h"
#include "activities/Animales.h"
#include "activities/PianoKey.h"
#include "ads/SAdsManager.h"
#include "platform/ads/ScriptedAdSdk.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoading.h"
#include "platform/permissions/ScriptedPermissions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprites.h"
#include "scenes/MainScene.h"
#include "scenes/StartupScene.h"
#include "scenes/SceneParts.h"
#include "startup/SGamePackageSave.h"
#include "ui/ImageLerp.h"
#include "ui/SliderFill.h"
#include "startup/SPermanetVariables.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

// The largest rectangle each sprite is drawn in, in reference pixels.
using Drawn = std::map<std::string, glm::vec2>;

void Saw(Drawn& drawn, const std::shared_ptr<const Sprite>& sprite, glm::vec2 size) {
    if (!sprite) return;
    glm::vec2& most = drawn[sprite->name];
    most = glm::max(most, size);
}
void Saw(Drawn& drawn, const std::shared_ptr<const Sprite>& sprite, const RectTransform* rect) {
    if (rect) Saw(drawn, sprite, rect->canvasRect().size);
}

// A raw image's window of a texture and the element's size, in reference pixels.
struct Window {
    std::shared_ptr<const Texture> texture;
    glm::vec4 uvRect;
    glm::vec2 size;
};

// Every image of the engine's scenes, shown or not (a hidden screen is drawn when it opens).
void SeeImages(Engine& engine, Drawn& drawn, std::vector<Window>& windows) {
    engine.ForEachObject([&](GameObject& object) {
        const RectTransform* rect = object.GetComponent<RectTransform>();
        if (const auto* raw = object.GetComponent<RawImage>(); raw && raw->texture && rect)
            windows.push_back({raw->texture, raw->uvRect, rect->canvasRect().size});
        if (const auto* image = object.GetComponent<Image>()) {
            Saw(drawn, image->sprite(), rect);
            Saw(drawn, image->overrideSprite(), rect);
        }
        if (const auto* key = object.GetComponent<PianoKey>()) {
            const Image* image = key->target.get() ? key->target.get() : object.GetComponent<Image>();
            const RectTransform* over = image ? image->gameObject().GetComponent<RectTransform>() : rect;
            Saw(drawn, key->UnpressedSprite, over);
            Saw(drawn, key->PressedSprite, over);
        }
        if (const auto* fill = object.GetComponent<SliderFill>(); fill && fill->fill && !fill->revealed.empty())
            // Cut at the slider's value: the whole sprite over the fill's full width.
            Saw(drawn, SpriteNamed(fill->revealed), glm::vec2(fill->width, fill->fill->canvasRect().size.y));
        if (const auto* level = object.GetComponent<ImageLerp>())
            for (const auto& sprite : level->ImagesList) Saw(drawn, sprite, rect);
        if (const auto* game = object.GetComponent<Animales>())
            for (const Ref<Image>& card : game->AnimalsCards)
                if (const Image* face = card.get())
                    // Its own size: the face is drawn whole once the card has turned it to the front.
                    for (const auto& animal : game->AnimalsImg)
                        Saw(drawn, animal, face->gameObject().GetComponent<RectTransform>()->rect().size);
    });
}

class SpriteDrawnSize : public ::testing::Test {
protected:
    void SetUp() override { ProcessState::ResetAll(); }
    void TearDown() override {
        engine.reset();
        ProcessState::ResetAll();
    }

    void Install() {
        engine = std::make_unique<Engine>();
        ASSERT_EQ(engine->application().screenSize, glm::ivec2(720, 1280)) << "the reference screen";
        AudioSystem::Install(*engine, RoomCapture::Silence(engine->fps()));
        AdSdk::Install(*engine, std::make_unique<ScriptedAdSdk>(AdScript::WithMode(AdMode::None)));
        Permissions::Install(*engine, std::make_unique<ScriptedPermissions>(PermissionMode::Granted));
    }

    test::TempDir data;
    test::ScopedEnv dataDir{"TUVIK_DATA_DIR", data.path().string()};
    std::unique_ptr<Engine> engine;
};

TEST_F(SpriteDrawnSize, NoSpriteIsMadeClearlyLargerThanItIsDrawn) {
    Drawn drawn;
    std::vector<Window> windows;
    // The start-up scene, through its logo's animation, each frame.
    Install();
    engine->sceneManager().SetBuildScenes(
        {{.name = "StartUp", .Prepare = {}, .Build = [](Scene& scene, auto) { BuildStartupScene(scene); }},
         {.name = "Main", .Prepare = {}, .Build = [](Scene& scene, auto) { scene.CreateObject("MainMarker"); }}});
    engine->sceneManager().LoadScene(0);
    for (int frame = 0; frame < 3 * engine->fps(); ++frame) {
        engine->Step();
        SeeImages(*engine, drawn, windows);
    }
    engine.reset();
    ProcessState::ResetAll();

    // The main scene: as built, then with every toggle showing its picture for on.
    Install();
    SPermanetVariables::isMicrophonePermitted = true;
    SGamePackageSave::GetInstance();
    Scene& scene = engine->CreateScene("main");
    scene.CreateObject("SAdsManager").AddComponent<SAdsManager>();
    RegisterMainSceneBehaviours();
    BuildMainScene(scene, *PrepareMainScene());
    engine->RunFrames(2);
    SeeImages(*engine, drawn, windows);
    std::vector<Toggle*> toggles;
    engine->ForEachObject([&](GameObject& object) {
        if (auto* toggle = object.GetComponent<Toggle>()) toggles.push_back(toggle);
    });
    ASSERT_FALSE(toggles.empty());
    for (Toggle* toggle : toggles) {  // one at a time: a group keeps one on
        toggle->SetIsOnWithoutNotify(true);
        engine->RunFrames(1);
        SeeImages(*engine, drawn, windows);
    }

    // Every sprite of every atlas is weighed against where it is drawn.
    std::set<std::string> unseen;
    for (const char* atlas : {"sprites/keys", "sprites/menu", "sprites/startup", "sprites/twinkle", "sprites/animals"}) {
        const auto json = Assets::Json(atlas);
        ASSERT_TRUE(json) << atlas;
        for (const auto& [sprite, rect] : json->at("sprites").items()) {
            const std::string name = std::string(atlas) + "/" + sprite;
            const SpriteFrame* frame = Sprites::Find(name);
            ASSERT_NE(frame, nullptr) << name;
            for (const Window& w : windows) {
                const glm::vec2 low(w.uvRect.x, w.uvRect.y), span(w.uvRect.z, w.uvRect.w);
                const bool inside = w.texture == frame->texture && glm::all(glm::greaterThanEqual(low, frame->uvMin)) &&
                                    glm::all(glm::lessThanEqual(low + span, frame->uvMax + 1e-6f));
                if (inside && span.x > 0 && span.y > 0)
                    drawn[name] = glm::max(drawn[name], w.size * (frame->uvMax - frame->uvMin) / span);
            }
            const auto at = drawn.find(name);
            if (at == drawn.end()) {
                unseen.insert(name);
                continue;
            }
            if (frame->border != glm::vec4(0)) continue;  // sliced
            const glm::vec2 most = at->second;
            EXPECT_FALSE(frame->size.x > most.x * 1.1f && frame->size.y > most.y * 1.1f)
                << name << " is " << frame->size.x << "x" << frame->size.y << " pixels, drawn at most " << most.x << "x"
                << most.y;
        }
    }
    EXPECT_TRUE(unseen.empty()) << "never seen drawn: " << nlohmann::json(unseen).dump();
}

}  // namespace
}  // namespace tuvik
