#include "localisation/TranslatedComponents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "localisation/Translation.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {

constexpr const char* kTable = R"({
  "OriginalText": {"translations": [{"stringId": "title", "translation": "Tuvik"}, {"stringId": "one", "translation": "One"},
                                     {"stringId": "two", "translation": "Two"}]},
  "Languages": [
    {"languageId": "es", "translations": [{"stringId": "title", "translation": "Tuvik ES"}, {"stringId": "one", "translation": "Uno"},
                                          {"stringId": "two", "translation": "Dos"}]},
    {"languageId": "en", "translations": []},
    {"languageId": "ru", "translations": [{"stringId": "one", "translation": "Odin"}]}]
})";

std::shared_ptr<const Sprite> Picture(std::string name) { return std::make_shared<Sprite>(Sprite{std::move(name)}); }

class Translated : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Assets::Register("languages", kTable);
        engine.application().systemLanguage = SystemLanguage::Spanish;
    }
    Translation& translation() { return Translation::GetInstance(); }
};

TEST_F(Translated, ATextFollowsItsLowerCasedIdWhenItFirstRunsAndOnReset) {
    auto& object = scene.CreateObject("title");
    auto& text = object.AddComponent<Text>();
    object.AddComponent<TrText>({.settings = [](TrText& t) { t.stringId = "TITLE"; }});
    EXPECT_EQ(text.text, "");
    engine.Step();
    EXPECT_EQ(text.text, "Tuvik ES");
    translation().SetSelectedLanguage(Translation::LNG_RU);
    translation().resetLanguage(object);
    EXPECT_EQ(text.text, "Tuvik") << "no Russian text: the source text";
    EXPECT_EQ(LowerAscii("İI Ü"), "İi Ü") << "only ASCII letters are lowered";
}

TEST_F(Translated, AStringListFillsByIndexOrAtRandomAndHandsOutTexts) {
    auto& text = scene.CreateObject("label").AddComponent<Text>();
    text.text = "before";
    auto& list = scene.CreateObject("list").AddComponent<TrString>({.settings = [&](TrString& s) {
        s.TextToWrite = Ref<Text>(text);
        s.strings = {{"One", "ONE"}, {"Two", "two"}};
    }});
    EXPECT_EQ(text.text, "before") << "FillOnStart is off";

    list.UseIndex(1);
    EXPECT_EQ(text.text, "Dos");
    list.UseIndex(-1);
    EXPECT_EQ(text.text, "");
    EXPECT_EQ(list.CurrentIndex, 1);
    list.UseIndex(2);
    EXPECT_EQ(list.CurrentIndex, 1) << "past the end: ignored";
    list.resetTranslate();
    EXPECT_EQ(text.text, "Dos");
    EXPECT_EQ(list.GetStringIndex(0), "Uno");
    EXPECT_EQ(list.GetStringIndex(-1), "Out Of Index");
    EXPECT_EQ(list.GetStringIndex(2), "Out Of Index");
    std::set<std::string> picked;
    for (int i = 0; i < 40; ++i) picked.insert(list.GetStringRandom());
    EXPECT_EQ(picked, (std::set<std::string>{"Uno", "Dos"}));
    EXPECT_EQ(list.CurrentIndex, 1);

    list.strings.clear();
    text.text = "kept";
    list.UseRandom();
    EXPECT_EQ(list.CurrentIndex, 0);
    EXPECT_EQ(text.text, "kept");
    EXPECT_EQ(list.GetStringRandom(), "Out Of Index");
}

TEST_F(Translated, AStringListFilledOnEnableWithNoIndexYetEmptiesItsElement) {
    auto& text = scene.CreateObject("label").AddComponent<Text>();
    text.text = "before";
    scene.CreateObject("list").AddComponent<TrString>({.settings = [&](TrString& s) {
        s.TextToWrite = Ref<Text>(text);
        s.FillOnStart = true;
        s.strings = {{"One", "one"}};
    }});
    EXPECT_EQ(text.text, "");
    auto& random = scene.CreateObject("random").AddComponent<TrString>({.settings = [&](TrString& s) {
        s.TextToWrite = Ref<Text>(text);
        s.FillOnStart = true;
        s.FillRandom = true;
        s.strings = {{"One", "one"}};
    }});
    EXPECT_EQ(text.text, "Uno");
    EXPECT_EQ(random.CurrentIndex, 0);
}

TEST_F(Translated, AnImageShowsTheFirstPictureOfTheLanguageOrTheDefault) {
    auto& object = scene.CreateObject("flag");
    auto& image = object.AddComponent<Image>();
    auto& localised = object.AddComponent<TrImage>({.settings = [](TrImage& t) {
        t.defaultImage = Picture("default");
        t.Images = {{"es", Picture("es-1")}, {"es", Picture("es-2")}, {"en", Picture("en")}};
    }});
    engine.Step();
    EXPECT_EQ(image.sprite()->name, "es-1");
    translation().SetSelectedLanguage(Translation::LNG_JA);
    localised.ResetImage();
    EXPECT_EQ(image.sprite()->name, "en") << "a language the table lacks is spoken as en";
    localised.Images.pop_back();
    localised.ResetImage();
    EXPECT_EQ(image.sprite()->name, "default");

    localised.Reset();
    std::vector<std::string> codes;
    for (const auto& e : localised.Images) codes.push_back(e.languageId + ":" + e.image->name);
    EXPECT_THAT(codes, ::testing::ElementsAre("es:es-1", "es:es-2", "en:default", "ru:default"));
}

TEST_F(Translated, AddingAnImageWithoutATableSaysSoOnceAndAddsNothing) {
    Assets::Register("languages", std::nullopt);
    auto& localised = scene.CreateObject("flag").AddComponent<TrImage>();
    Log::Capture log;
    localised.Reset();
    EXPECT_THAT(log.texts(), ::testing::ElementsAre("TrImage: Try create without TranslationData"));
    EXPECT_THAT(localised.Images, ::testing::IsEmpty());
}

TEST_F(Translated, ResetLanguageWalksInactiveObjectsToo) {
    auto& root = scene.CreateObject("root");
    auto& child = scene.CreateObject("child", &root);
    auto& text = child.AddComponent<Text>();
    child.AddComponent<TrText>({.settings = [](TrText& t) { t.stringId = "one"; }});
    child.SetActive(false);
    translation().resetLanguage(root);
    EXPECT_EQ(text.text, "Uno");
}

TEST_F(Translated, WithoutItsElementAComponentSaysSo) {
    Log::Capture log;
    scene.CreateObject("bare").AddComponent<TrText>();
    scene.CreateObject("plain").AddComponent<TrImage>();
    engine.Step();
    EXPECT_EQ(log.Count("TrText: no text element on \"bare\""), 1);
    EXPECT_EQ(log.Count("TrImage: no image element on \"plain\""), 1);
}

}  // namespace
}  // namespace tuvik
