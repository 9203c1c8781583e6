// The whole app headless, from launch to quit: the logo, the microphone prompt on each of the
// platform's answers, the main scene's load in the background, the menu with an interstitial, the
// screens over the main screen, the gate to the market and a link out, and Back to the end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Files.h"
#include "support/HeadlessRun.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

class AppJourney : public test::HeadlessRun {
protected:
    // "kind:what@time" for the start-up's events.
    static std::vector<std::string> Story(const std::vector<Json>& events) {
        std::vector<std::string> story;
        for (const auto& e : events) {
            const std::string kind = e["event"];
            std::string what;
            if (kind == "scene") what = std::to_string(e["index"].get<int>()) + " " + e["state"].get<std::string>();
            else if (kind == "permission") what = e.contains("asked") ? "asked" : e["answer"].get<std::string>();
            else if (kind == "log" && e["text"] == "GotoNextScene") what = "GotoNextScene";
            else continue;
            std::ostringstream at;
            at << e["time"].get<double>();
            story.push_back(kind + ":" + what + "@" + at.str());
        }
        return story;
    }
};

TEST_F(AppJourney, AGrantedLaunchGoesFromTheLogoToTheMainScreen) {
    const auto events = Run("", {"--start", "startup", "--seconds", "5", "--no-microphone"});
    ASSERT_EQ(code, 0) << error;
    // The logo plays 2.4 s from the first frame; its end reads the saved game and finds the
    // permission there. The main scene starts loading in the next frame and is prepared at the end
    // of the one after; the load's bar then slides full (0.3 s from the next frame), the routine
    // lets the load through in the frame after that, and it activates at its end.
    EXPECT_THAT(Story(events), ElementsAre("scene:0 loading@0", "scene:0 activated@0", "log:GotoNextScene@2.44",
                                           "scene:1 loading@2.48", "scene:1 activated@2.96"));
    std::vector<std::string> bar;
    for (const auto& e : Of(events, "tween"))
        if (e["object"] == "LoadProgress") bar.push_back(e["call"].get<std::string>());
    EXPECT_THAT(bar, ElementsAre("PlayTween(1)")) << "one slide, to full";
    const auto loads = Of(events, "load");
    ASSERT_FALSE(loads.empty());
    EXPECT_FLOAT_EQ(loads.back()["progress"].get<float>(), 1.0f);
    bool held = false;
    for (const auto& l : loads) held |= l["progress"].get<float>() == 0.9f;
    EXPECT_TRUE(held) << "a held-back load stops at 0.9";
    EXPECT_FALSE(Of(events, "mode").empty()) << "the main screen runs";
}

TEST_F(AppJourney, TheChildIsAskedThroughTheBalloonAndTheDialogAndTheMainScreenFollowsEitherAnswer) {
    for (const char* answer : {"allow", "deny"}) {
        const auto events = Run(std::string("3 balloon\n4 permission ") + answer + "\n",
                                {"--start", "startup", "--permission", "denied", "--seconds", "6", "--no-microphone"});
        ASSERT_EQ(code, 0) << error;
        const auto story = Story(events);
        EXPECT_THAT(story, ElementsAre("scene:0 loading@0", "scene:0 activated@0", "permission:asked@3.32",
                                       std::string("permission:") + answer + "@4", "log:GotoNextScene@4.04",
                                       "scene:1 loading@4.08", "scene:1 activated@4.56"))
            << answer;
        // The dialog comes once the balloon has faded out, 0.3 s after the tap. The answer's focus
        // change reaches the prompt in the next frame, which starts the load.
        // The main screen shows the microphone button only without the permission.
        bool shown = false;
        for (const auto& e : Of(events, "log")) shown |= e["text"] == "SHOW BUTTON";
        EXPECT_EQ(shown, std::string(answer) == "deny");
    }
}

TEST_F(AppJourney, AParentPassesTheGateToTheMarketAndBackTwiceSavesAndQuits) {
    const auto events = Run(
        "4 mode instruments\n6 ad-close\n8 mode home\n9 ad-close\n12 info\n13 back\n14 ad-close\n"
        "16 gate\n17 market\n18 app 2\n19 back\n20 back\n",
        {"--seconds", "30", "--no-microphone", "--ads", "ready"});
    ASSERT_EQ(code, 0) << error;
    std::vector<std::string> modes, screens, banner;
    for (const auto& e : Of(events, "mode")) modes.push_back(e["value"].get<std::string>());
    for (const auto& e : Of(events, "screen"))
        screens.push_back(e["name"].get<std::string>() + (e["on"].get<bool>() ? " on" : " off"));
    EXPECT_THAT(modes, ElementsAre("home", "piano", "home")) << "each pick when its interstitial has closed";
    // The market fades in as the gate fades out.
    EXPECT_THAT(screens, ElementsAre("info off", "gate off", "market off", "info on", "info off", "gate on",
                                     "market on", "gate off", "market off"));
    const auto urls = Of(events, "url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_TRUE(urls[0]["address"].get<std::string>().starts_with("https://"));
    const auto quit = Of(events, "quit");
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_DOUBLE_EQ(quit[0]["time"].get<double>(), 20.0);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "SaveGame.dat"));
    const auto banners = Of(events, "banner");
    ASSERT_FALSE(banners.empty());
    EXPECT_TRUE(banners.back()["on"].get<bool>()) << "the banner is back with the main screen";
}

TEST_F(AppJourney, TheMicrophoneButtonAsksAgainAndAGrantStartsListening) {
    // A quiet room: the listener calibrates against it once it runs.
    const auto events = Run("5 mic-button\n6 permission allow\n", {"--permission", "denied", "--seconds", "12"});
    ASSERT_EQ(code, 0) << error;
    EXPECT_FALSE(Of(events, "StartCalibrating").empty()) << "the listener ran once the permission came";
    bool listening = false;
    for (const auto& e : Of(events, "talk")) listening |= e["enabled"].get<bool>() && e["time"].get<double>() > 6;
    EXPECT_TRUE(listening);
}

}  // namespace
}  // namespace tuvik
