#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tuvik {

class RectTransform;

// Pages a horizontal strip of items one item at a time: Next and Prev move `Content` by a fixed
// step of 150 units, at once, between the first item and the last page that fills `ViewPort`. The
// number of pages is measured one frame after the first run (once the layout has its sizes) from
// the width of the first item; with no more active items than fit in the view (or a strip that
// cannot be measured, told by an error line) the strip stays still. A vertical strip pages a column
// the same way by heights, its content moving up to bring the items below into view.
class SimpleSnapScroll : public Component {
public:
    static constexpr float kItemStep = 150;  // interface units between two items

    Ref<RectTransform> ViewPort;
    Ref<RectTransform> Content;
    bool Vertical = false;

    void Next();
    void Prev();
    // Measured, with more active items than fit: Next and Prev have pages to go to.
    bool pages() const { return TopLimitIndex > 0; }

protected:
    void Start() override;

private:
    Routine Measure();
    void MoveTo(int index);

    int TopLimitIndex = 0;
    int TargetIndex = 0;
};

}  // namespace tuvik
