#pragma once
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "sprites/SimplePackedAnimation.h"

namespace tuvik {

class GameObject;

// A flip-book played once each time it is asked for, and hidden when it ends, its last frame shown
// for its tick as every other (a burst of sparkles over a right answer). On the flip-book's own object, which it shows and hides; the pictures are
// the frames of an atlas's frame table, in its order, stretched over the burst's element.
class FlipBookBurst : public Component {
public:
    Ref<SimplePackedAnimation> flipBook;

    // Builds under `parent` a hidden burst `name` of `size`, centred on the parent's centre, of the
    // frames of the table "sprites/<atlas>-frames" at `frameRate`. Null, with the table's error line,
    // when it cannot be had: the scene goes on without it.
    static FlipBookBurst* Build(GameObject& parent, const std::string& name, std::string_view atlas, glm::vec2 size,
                                float frameRate);

    // Shows it and plays it from its first frame: again from there when it was playing.
    void Play();

protected:
    void Awake() override;

private:
    void Ended();
    void Hide();
};

}  // namespace tuvik
