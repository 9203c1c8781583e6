#include "sprites/FlipBookBurst.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {
namespace {
constexpr const char* kHide = "Hide";
}  // namespace

FlipBookBurst* FlipBookBurst::Build(GameObject& parent, const std::string& name, std::string_view atlas, glm::vec2 size,
                                    float frameRate) {
    auto table = TexturePackerFrame::Load("sprites/" + std::string(atlas) + "-frames");
    if (!table) return nullptr;
    GameObject& object = parent.scene().CreateObject(name, &parent);
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 0.5f};
    rect.sizeDelta = size;
    // Built hidden: showing it is what plays it.
    object.SetActive(false);
    GameObject& frame = parent.scene().CreateObject(name + "Frame", &object);
    frame.AddComponent<RectTransform>();
    auto& image = frame.AddComponent<PacketImage>({.settings = [&](PacketImage& i) {
        i.frameData = table;
        i.raycastTarget = false;
    }});
    auto& book = object.AddComponent<SimplePackedAnimation>({.settings = [&](SimplePackedAnimation& b) {
        for (const auto& record : table->frames)
            if (record.name != "*") b.Sprites.push_back(std::make_shared<const Sprite>(Sprite{record.name}));
        b.animations.push_back({std::string(atlas), 0, static_cast<int>(b.Sprites.size()) - 1, 1});
        b.frameRate = frameRate;
        b.image = Ref<PacketImage>(image);
    }});
    auto& burst = object.AddComponent<FlipBookBurst>({.settings = [&](FlipBookBurst& f) { f.flipBook = Ref(book); }});
    book.AnimationEnded.AddListener(&burst, &FlipBookBurst::Ended);
    return &burst;
}

void FlipBookBurst::Awake() { RegisterInvokable(kHide, &FlipBookBurst::Hide); }

void FlipBookBurst::Play() {
    CancelInvoke(kHide);
    // Shown anew, its enable starts it from the first frame; already shown, it starts over.
    if (!gameObject().activeSelf()) {
        gameObject().SetActive(true);
        return;
    }
    if (SimplePackedAnimation* book = flipBook.get()) book->Play();
}

// The flip-book ends as it shows its last frame, which stays one tick more.
void FlipBookBurst::Ended() {
    const SimplePackedAnimation* book = flipBook.get();
    Invoke(kHide, book && book->frameRate > 0 ? 1.0f / book->frameRate : 0.0f);
}

void FlipBookBurst::Hide() { gameObject().SetActive(false); }

}  // namespace tuvik
