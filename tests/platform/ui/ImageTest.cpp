#include "platform/ui/Image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

// Notes each invalidation with the sprite it would place itself by.
class PlacedImage : public Image {
public:
    test::Journal* journal = nullptr;

protected:
    void OnDrawingStateInvalidated() override { journal->Add(shownSprite() ? shownSprite()->name : "none"); }
};

using ImageTest = test::EngineTest;

TEST_F(ImageTest, AnInvalidationComesAtOnceOnEnableAndForEachOtherSpriteWhileLive) {
    auto a = std::make_shared<Sprite>(Sprite{"a"}), b = std::make_shared<Sprite>(Sprite{"b"});
    auto& image = scene.CreateObject("i").AddComponent<PlacedImage>({.settings = [&](PlacedImage& i) {
        i.journal = &journal;
        i.SetSprite(a);  // before it wakes: nothing is told
    }});
    EXPECT_THAT(journal.entries, ElementsAre("a")) << "enabled";
    image.SetSprite(a);
    image.SetSprite(b);
    image.SetOverrideSprite(a);
    image.SetOverrideSprite(nullptr);
    EXPECT_THAT(journal.entries, ElementsAre("a", "b", "a", "b"));
    image.SetEnabled(false);
    image.SetSprite(a);
    EXPECT_EQ(journal.entries.size(), 4u) << "not while disabled";
    image.SetEnabled(true);
    EXPECT_THAT(journal.entries, ElementsAre("a", "b", "a", "b", "a"));
    EXPECT_EQ(image.sprite(), a);
    EXPECT_EQ(image.shownSprite(), a);
}

}  // namespace
}  // namespace tuvik
