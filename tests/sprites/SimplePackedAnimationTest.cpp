/*
 * Plays a flip-book on an engine with a fixed rate of 24 frames a second and compares, frame by
 * frame, the sprite shown and the loop and end events. Book() builds the objects and the clips;
 * Run() steps the engine and returns one journal in which events and sprites stand in the order
 * they came. A test then changes the book between runs, by Play, a new clip, a disable or a
 * resize, and the next run shows the effect. Ticks keep their phase from one run to the next, so
 * the lengths of the runs matter.
 */
#include "sprites/SimplePackedAnimation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Writes the sprite shown at each tick and the events into the journal.
class Watcher : public Component {
public:
    test::Journal* journal = nullptr;
    // Both handlers write into the journal that Run also fills, which is what puts an event in its
    // place among the frames.
    void Loop() { journal->Add("loop"); }
    void Ended() { journal->Add("ended"); }
};

class FlipBookTest : public ::testing::Test {
protected:
    // The engine is a member, so it is built before this runs and is destroyed only after
    // TearDown.
    void SetUp() override { ProcessState::ResetAll(); }
    void TearDown() override { ProcessState::ResetAll(); }

    // A flip-book of frames f0..f5 at 12 a second (the engine at 24 frames a second: a tick every
    // other frame), its clips as given.
    SimplePackedAnimation& Book(std::vector<SimplePackedAnimation::PackedAnimation> clips, float rate = 12) {
        // Meant for one call a test: it adds a Canvas to the shared canvas object and points the
        // fixture's image at the new one.
        canvas.AddComponent<Canvas>();
        auto& holder = scene.CreateObject("Book", &canvas);
        holder.AddComponent<RectTransform>().sizeDelta = {200, 100};
        auto& frame = scene.CreateObject("Frame", &holder);
        frame.AddComponent<RectTransform>();
        auto& image = frame.AddComponent<PacketImage>({.settings = [](PacketImage& i) {
            i.frameData = std::make_shared<TexturePackerFrame>(TexturePackerFrame{{{"*", {0, 0, 50, 50}, {100, 100}}}});
        }});
        auto& watcher = holder.AddComponent<Watcher>();
        watcher.journal = &journal;
        auto& book = holder.AddComponent<SimplePackedAnimation>({.settings = [&](SimplePackedAnimation& b) {
            for (const char* name : {"f0", "f1", "f2", "f3", "f4", "f5"})
                b.Sprites.push_back(std::make_shared<Sprite>(Sprite{name}));
            b.animations = std::move(clips);
            b.frameRate = rate;
            b.image = Ref<PacketImage>(image);
            // The listeners are added together with the settings, before the first tick, so even a
            // loop event on the second frame is heard.
            b.AnimationLoop.AddListener(&watcher, &Watcher::Loop);
            b.AnimationEnded.AddListener(&watcher, &Watcher::Ended);
        }});
        // The local reference hides the member of the same name, hence the explicit this.
        this->image = &image;
        return book;
    }
    // The frame shown after each of `frames` engine frames ("-" for none yet), and the events between.
    std::vector<std::string> Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The step comes before the entry, so events raised during a frame stand ahead of the
            // sprite it ends with. The result therefore has one entry a frame plus one for each
            // event.
            engine.Step();
            journal.Add(image->sprite() ? image->sprite()->name : "-");
        }
        auto seen = std::move(journal.entries);
        // A vector that has been moved from has no specified content, so it is emptied before the
        // next run.
        journal.entries.clear();
        return seen;
    }
    test::Journal journal;
    Engine engine{{.fps = 24}};
    Scene& scene = engine.CreateScene("book");
    GameObject& canvas = scene.CreateObject("Canvas");
    PacketImage* image = nullptr;
};

// Ticks come every 1/12 s from the enable or Play, made between two frames: the first in the next
// frame, the others every other frame after it (frames 1, 2, 4, 6, ... of a book enabled before the
// first). The events of a tick that ends a pass come before that frame's look.
TEST_F(FlipBookTest, EachFrameOfAClipShowsForOneTickForItsPassesThenTheLastStays) {
    // A clip is a name, its first and last frame, and its passes. Two passes of six frames make
    // twelve ticks, the last in engine frame 22, so f5 is seen in frames 22, 23 and 24 of this
    // run.
    Book({{"spark", 0, 5, 2}});
    EXPECT_THAT(Run(24), ElementsAre("f0", "f1", "f1", "f2", "f2", "f3", "f3", "f4", "f4", "loop", "f5", "f5",  //
                                     "f0", "f0", "f1", "f1", "f2", "f2", "f3", "f3", "f4", "f4", "loop", "ended",
                                     "f5", "f5", "f5"));
    EXPECT_THAT(Run(10), ElementsAreArray(std::vector<std::string>(10, "f5"))) << "no tick after the end";
}

TEST_F(FlipBookTest, PassCountsOfZeroOrLessRepeatWithoutEndAndASecondPlayDoesNotDoubleTheTick) {
    auto& book = Book({{"a", 1, 2, 0}, {"b", 3, 3, -1}});
    EXPECT_THAT(Run(8), ElementsAre("f1", "loop", "f2", "f2", "f1", "f1", "loop", "f2", "f2", "f1"));
    book.Play();
    book.Play();
    EXPECT_THAT(Run(4), ElementsAre("f1", "loop", "f2", "f2", "f1")) << "one tick, from the clip's start";
    // A change of clip does not move the tick. The last one fell in the fourth frame of the run
    // before, so the next run still starts with one frame of f1.
    book.anim("b");
    EXPECT_EQ(book.anim(), "b");
    EXPECT_THAT(Run(4), ElementsAre("f1", "loop", "f3", "f3", "loop", "f3"))
        << "the next tick shows the new clip's start; one frame a pass, for ever";
}

TEST_F(FlipBookTest, ADisableStopsItAndAnEnableStartsTheClipAgainWithItsPasses) {
    auto& book = Book({{"spark", 0, 5, 1}});
    Run(5);  // f0 f0 f1 f1 f2
    book.SetEnabled(false);
    EXPECT_THAT(Run(4), ElementsAre("f2", "f2", "f2", "f2"));
    book.SetEnabled(true);
    EXPECT_THAT(Run(2), ElementsAre("f0", "f1"));
}

TEST_F(FlipBookTest, UnknownNamesBadFramesNoClipsAndNoRateAreGuarded) {
    Log::Capture log;
    // The book has six sprites, so frames 6 and 7 of "a" do not exist: f5 stays up through their
    // two ticks, and the pass ends on the tick of frame 7. Clip "b" has no frame that can be
    // shown, yet it loops and ends on time.
    auto& book = Book({{"a", 4, 7, 1}, {"b", -2, -1, 1}});
    book.anim("A");
    EXPECT_EQ(book.anim(), "a") << "names are compared exactly; an unknown one keeps the clip";
    EXPECT_EQ(log.Count("SimplePackedAnimation on \"Book\": there is no clip \"A\"; it plays \"a\" still"), 1);
    EXPECT_THAT(Run(8), ElementsAre("f4", "f5", "f5", "f5", "f5", "loop", "ended", "f5", "f5", "f5"))
        << "frames past the list are not shown, but keep their time";
    book.anim("b");
    book.Play();
    EXPECT_THAT(Run(4), ElementsAre("f5", "loop", "ended", "f5", "f5", "f5"));
    // Run reads the image through the fixture's own pointer, so it still works once the book has
    // lost its reference.
    book.image = nullptr;
    book.Play();
    Run(4);  // no image: ticks show nothing
    book.animations.clear();
    book.Play();
    EXPECT_EQ(book.anim(), "");
    EXPECT_TRUE(Run(4) == std::vector<std::string>(4, "f5")) << "no clips: nothing to play";
}

class FrameLog : public Component {
public:
    std::vector<std::string> seen;
    void Heard(const FlipBookFrameEvent& e) { seen.push_back(e.object.name() + " " + e.frame); }
};

TEST_F(FlipBookTest, EveryFrameShownIsToldToWhoeverWatchesThemAll) {
    auto& log = scene.CreateObject("log").AddComponent<FrameLog>();
    // Shown belongs to the class and not to one book, so it can be listened to before a book
    // exists.
    SimplePackedAnimation::Shown.AddListener(&log, &FrameLog::Heard);
    Book({{"spark", 2, 3, 1}});
    Run(6);
    // Six engine frames give two entries: a frame is told when it is put up, not for as long as it
    // stays.
    EXPECT_THAT(log.seen, ElementsAre("Book f2", "Book f3"));
}

TEST_F(FlipBookTest, ARateOfZeroOrLessSchedulesNothing) {
    auto& book = Book({{"spark", 0, 5, 1}}, 0);
    EXPECT_THAT(Run(3), ElementsAre("-", "-", "-"));
    // The tick is a repeated call scheduled under this method name, so asking by name shows that
    // none is pending.
    EXPECT_FALSE(book.IsInvoking("AdvanceAnimation"));
}

TEST_F(FlipBookTest, ItsOwnResizeReplacesTheFrameInTheNewContainer) {
    Book({{"spark", 0, 0, -1}});
    Run(2);
    auto& holder = *image->gameObject().parent()->GetComponent<RectTransform>();
    holder.sizeDelta = {400, 300};
    // This is the third frame, which has no tick, so the new size comes from the resize alone:
    // half of 400 by half of 300.
    Run(1);
    EXPECT_EQ(image->gameObject().GetComponent<RectTransform>()->sizeDelta, glm::vec2(200, 150));
}

}  // namespace
}  // namespace tuvik
