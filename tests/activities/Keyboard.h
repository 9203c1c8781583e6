#pragma once
#include <memory>
#include <string>
#include <vector>

#include "activities/Piano.h"
#include "SoundManager/ClipStore.h"
#include "activities/PianoKey.h"
#include "character/AnimationCtrl.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorTesting.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "ui/UITransform.h"

namespace tuvik::test {

// Writes down what the keys and the song player report: "A A/piano" for a key sounding,
// "3: 0.1 key 2 on" for command 1 of song 0 firing in frame 3; and the character's playing
// gestures asked for and dropped, "3: launchPlay set" / "reset", and dances, "3: Dance 2".
class KeyboardLog : public Component {
public:
    std::vector<std::string> sounds, commands, character;
    void OnParameter(const AnimatorParameterEvent& e) {
        if (e.name == "Play") return;
        std::string what = std::to_string(time().frameCount) + ": " + std::string(e.name);
        if (e.name == "launchPlay") what.append(std::get<bool>(e.value) ? " set" : " reset");
        if (e.name == "Dance") what.append(" ").append(std::to_string(std::get<int>(e.value)));
        character.push_back(std::move(what));
    }
    void OnSounded(const PianoKeySound& s) { sounds.push_back(s.key.gameObject().name() + " " + s.clip.name()); }
    void OnCommand(const PianoSongCommand& c) {
        commands.push_back(std::to_string(time().frameCount) + ": " + std::to_string(c.song) + "." +
                           std::to_string(c.index) + " key " + std::to_string(c.keyNote) + (c.isOn ? " on" : " off"));
    }
};

// The character, whose state machine has nothing but the parameters the keys, the songs and the
// dances set, with its parameters written down.
class CharacterTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        log = &scene.CreateObject("Log").AddComponent<KeyboardLog>();
        auto controller = LoadController(R"({"parameters": [{"name": "Play", "type": "int"},
            {"name": "launchPlay", "type": "trigger"}, {"name": "Dance", "type": "int"}],
            "layers": [{"name": "Base", "defaultState": "Idle",
                        "states": [{"name": "Idle", "clip": "idle", "length": 1, "loop": true}]}]})");
        auto& tuvik = scene.CreateObject("Tuvik");
        character = &tuvik.AddComponent<Animator>();
        character->ParameterSet.AddListener(log, &KeyboardLog::OnParameter);
        tuvik.AddComponent<AnimationCtrl>({.settings = [&](AnimationCtrl& c) {
            c.TuvikAnimator = Ref<Animator>(*character);
            c.animators = {controller};
        }});
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step();
    }

    KeyboardLog* log = nullptr;
    Animator* character = nullptr;
};

// A canvas as large as the screen with a row of keys 100 pixels wide along its bottom (A, B, C, D,
// each with a player of its own and a note per melodic instrument, "A/piano", "A/trumpet",
// "A/guitar", each half a second long), a drum pad beside them with a cymbals and a drum sound,
// and above them all a background that takes the pointer. Held down, a key dips 10 units and grows
// by a tenth. Set up in frame 1.
class KeyboardTest : public CharacterTest {
protected:
    static constexpr float kNoteSeconds = 0.5f;

    void SetUp() override {
        CharacterTest::SetUp();
        canvas = &scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        auto& background = Element("Background", {0, 200}, {720, 1080});
        background.AddComponent<PointerTarget>().layer = PointerTarget::Layer::UI;
        for (int i = 0; i < 4; ++i) {
            const std::string name(1, static_cast<char>('A' + i));
            const float x = 100.0f * static_cast<float>(i);
            keys.push_back(&AddKey(name, x, {name + "/piano", name + "/trumpet", name + "/guitar"}));
        }
        pad = &AddKey("Pad", 500, {"Pad/cymbals", "Pad/drum"});
        engine.Step();
        log->character.clear();
    }

    GameObject& Element(const std::string& name, glm::vec2 min, glm::vec2 size) {
        auto& object = scene.CreateObject(name, canvas);
        auto& rect = object.AddComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.0f);
        rect.anchoredPosition = min, rect.sizeDelta = size;
        return object;
    }

    PianoKey& AddKey(const std::string& name, float x, const std::vector<std::string>& clips) {
        auto& object = Element(name, {x, 0}, {100, 200});
        object.AddComponent<Image>();
        auto& player = object.AddComponent<AudioSource>();
        auto& dip = object.AddComponent<UITransform>({.settings = [](UITransform& t) {
            t.PositionDelta = {0, -10};
            t.ScaleDelta = {1.1f, 1.1f};
        }});
        auto& key = object.AddComponent<PianoKey>({.settings = [&](PianoKey& k) {
            k.dip = Ref<UITransform>(dip);
            k.UnpressedSprite = std::make_shared<const Sprite>(Sprite{"keys/" + name});
            k.PressedSprite = std::make_shared<const Sprite>(Sprite{"keys/" + name + "-pressed"});
            k.audioTarget = Ref<AudioSource>(player);
            const int frames = static_cast<int>(kNoteSeconds * 11025);
            for (const auto& clip : clips)
                SoundManager::ClipStore::Register(clip, std::make_shared<AudioClip>(clip, frames, 1, 11025));
            k.Sounds = clips;
        }});
        key.Sounded.AddListener(log, &KeyboardLog::OnSounded);
        return key;
    }

    // The sprite each key shows, in order, the pad last.
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (const PianoKey* key : keys) names.push_back(SpriteOf(*key));
        names.push_back(SpriteOf(*pad));
        return names;
    }
    static std::string SpriteOf(const PianoKey& key) {
        const auto* image = key.gameObject().GetComponent<Image>();
        return image->sprite() ? image->sprite()->name : "none";
    }
    static std::vector<std::string> AtRest() { return {"keys/A", "keys/B", "keys/C", "keys/D", "keys/Pad"}; }

    // Where each key stands, in order, the pad last: "rest" exactly in its place and size, "down"
    // dipped and grown exactly, else its place and scale.
    std::vector<std::string> Places() const {
        std::vector<std::string> places;
        const auto place = [](const PianoKey& key, float x) {
            const glm::vec2 at = key.gameObject().GetComponent<RectTransform>()->anchoredPosition;
            const glm::vec2 scale(key.gameObject().transform().localScale);
            if (at == glm::vec2(x, 0) && scale == glm::vec2(1)) return std::string("rest");
            if (at == glm::vec2(x, -10) && scale == glm::vec2(1.1f)) return std::string("down");
            return std::to_string(at.x) + "," + std::to_string(at.y) + " x" + std::to_string(scale.x) + "," +
                   std::to_string(scale.y);
        };
        for (std::size_t i = 0; i < keys.size(); ++i) places.push_back(place(*keys[i], 100.0f * static_cast<float>(i)));
        places.push_back(place(*pad, 500));
        return places;
    }
    static std::vector<std::string> Resting() { return std::vector<std::string>(5, "rest"); }

    InputSystem& input() { return InputSystem::Of(engine); }

    GameObject* canvas = nullptr;
    std::vector<PianoKey*> keys;
    PianoKey* pad = nullptr;
};

}  // namespace tuvik::test
