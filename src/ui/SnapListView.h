#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tuvik {

class GameObject;
class SimpleSnapScroll;

// What a snapping strip shows through its view, which the interface does not clip: each frame the
// items that do not lie wholly in the view are hidden and take no touch (a canvas group on each,
// added when it has none), and the arrows that page the strip are shown only while it has pages.
class SnapListView : public Component {
public:
    Ref<SimpleSnapScroll> scroll;
    std::vector<Ref<GameObject>> arrows;

protected:
    void Update() override;
};

}  // namespace tuvik
