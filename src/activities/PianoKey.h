#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class AudioClip;
class AudioSource;
class Image;
class PianoKey;
class UIColorTween;
class UITransform;
struct Sprite;

// A key (or pad) that has just sounded, and with what.
struct PianoKeySound {
    const PianoKey& key;
    const AudioClip& clip;
};

// A key of the instruments' keyboard, or a percussion pad: touched, it shows its pressed picture,
// dips under the finger, plays the current instrument's note and makes the character strike a
// playing pose. A finger held down on one key plays every other key it slides onto.
class PianoKey : public Component {
public:
    // The instruments, each the index of its note in every key's Sounds.
    enum KeyInstrument : std::int32_t { KEY_PIANO = 0, KEY_TROMPETA = 1, KEY_GUITARRA = 2 };
    enum PercusionInstrument : std::int32_t { KEY_PLATILLOS = 0, KEY_TAMBOR = 1 };

    // A pointer is down on some key: keys the held finger slides onto play too.
    static bool KeyPressing;
    // The current instrument, set by the main screen on each mode change.
    static int Instrument;

    // Settings, set by the scene.
    Ref<Image> target;  // the key's picture; the image on its own object when not set
    std::shared_ptr<const Sprite> UnpressedSprite;
    std::shared_ptr<const Sprite> PressedSprite;
    bool isPercusion = false;
    Ref<AudioSource> audioTarget;  // several keys may share one
    // Its offset and growth are on while the key is down. Added before the key, so that it has
    // taken the key's resting place when the key first runs.
    Ref<UITransform> dip;
    Ref<UIColorTween> flash;       // optional: played each time the key is pressed
    // The key's note for each instrument, as clip names (ClipStore). Only the current instrument's is
    // held: the next one's is read as soon as the key sees the instrument change, before a finger
    // can reach it, and the others' samples are let go meanwhile.
    std::vector<std::string> Sounds;

    // Raised each time the key is played, a second time in one frame too (the note starts once).
    Notification<const PianoKeySound&> Sounded;

    // Pressed by the song player: the pressed picture, the dip and the note.
    void AutoPlay();
    // Released by the song player: the key at rest; the note rings on.
    void AutoStop();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    // A finger lifted outside the window leaves no key held down, nor the keyboard playing on slide.
    void OnApplicationFocus(bool focused) override;

private:
    void OnPointerDown();
    void OnPointerEnter();
    void OnPointerExit();
    void OnPointerUp();
    void Press();
    // The key down (the pressed picture and the dip) or at rest.
    void Show(bool down);
    void Flash();
    void Play();
    void StopInstrument();
    // The current instrument's note, read if the key holds another's.
    const std::shared_ptr<AudioClip>& Note();

    std::shared_ptr<AudioClip> note_;
    int noteInstrument_ = std::numeric_limits<int>::min();  // none read yet
    int startedFrame_ = -1;  // the frame in which the key last started its note
};

}  // namespace tuvik
