#include "activities/Canciones.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/Controls.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Chosen : public Component {
public:
    std::vector<int> songs;
    void Song(int index) { songs.push_back(index); }
};

// Three song toggles, each telling the panel of its changes, as the scene binds them.
class CancionesTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& panel = scene.CreateObject("Songs");
        canciones = &panel.AddComponent<Canciones>();
        chosen = &panel.AddComponent<Chosen>();
        canciones->onSongSelected.AddListener(chosen, &Chosen::Song);
        for (int i = 0; i < 3; ++i) {
            auto& toggle = scene.CreateObject("Song" + std::to_string(i), &panel).AddComponent<Toggle>();
            toggle.onValueChanged.AddListener(canciones, &Canciones::ToggleChange);
            canciones->toggleList.push_back(Ref<Toggle>(toggle));
            toggles.push_back(&toggle);
        }
    }

    Canciones* canciones = nullptr;
    Chosen* chosen = nullptr;
    std::vector<Toggle*> toggles;
};

TEST_F(CancionesTest, ReportsTheFirstToggleOnWhenOneGoesOnAndMinusOneWhenTheLastGoesOff) {
    toggles[1]->SetIsOn(true);
    EXPECT_THAT(chosen->songs, ElementsAre(1));
    toggles[1]->SetIsOn(false);
    EXPECT_THAT(chosen->songs, ElementsAre(1, -1));

    // Without a group the switch-on of 0 comes before the switch-off of 2: the first one on wins,
    // and the later switch-off reports nothing, since 0 is still on.
    chosen->songs.clear();
    toggles[2]->SetIsOn(true);
    toggles[0]->SetIsOn(true);
    toggles[2]->SetIsOn(false);
    EXPECT_THAT(chosen->songs, ElementsAre(2, 0));

    // A change reported while none is on (the toggle went off again before it was told) says nothing.
    chosen->songs.clear();
    toggles[0]->SetIsOnWithoutNotify(false);
    canciones->ToggleChange(true);
    EXPECT_THAT(chosen->songs, IsEmpty());
}

TEST_F(CancionesTest, InAGroupChoosingAnotherSongReportsItOnceAndSwitchingAllOffReportsMinusOneOnce) {
    auto& group = canciones->gameObject().AddComponent<ToggleGroup>();
    group.allowSwitchOff = true;
    for (Toggle* toggle : toggles) toggle->SetGroup(&group);
    group.SetAllTogglesOff();
    EXPECT_THAT(chosen->songs, IsEmpty()) << "nothing was on";

    toggles[0]->Press();
    toggles[2]->Press();  // the group switches 0 off first: that reports nothing
    group.SetAllTogglesOff();
    group.SetAllTogglesOff();
    EXPECT_THAT(chosen->songs, ElementsAre(0, 2, -1));
}

}  // namespace
}  // namespace tuvik
