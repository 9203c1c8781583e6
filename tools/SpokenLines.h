#pragma once
// The character's spoken lines in each of the app's languages and the espeak-ng voices that speak
// them: tools/tuvik-make-sounds makes the clips from them, and the tests read the same table.
#include <string>
#include <vector>

namespace tuvik::spoken {

// The spoken lines, by clip name under clips/voice/<language>/, in the order every language's texts
// follow: the welcome, the animal game's three successes and three failures, each instrument picked
// up and put down (piano, trumpet, cymbals, guitar, drum), and each animal's call in the order of
// the app's animal_* strings. The sound and voice tables in assets name them.
inline const std::vector<std::string>& LineNames() {
    static const std::vector<std::string> names{
        "welcome",   "success-1",   "success-2",   "success-3",   "failure-1",   "failure-2",   "failure-3",
        "piano",     "trumpet",     "cymbals",     "guitar",      "drum",        "piano-bye",   "trumpet-bye",
        "cymbals-bye", "guitar-bye", "drum-bye",   "dog",         "cat",         "cow",         "pig",
        "sheep",     "horse",       "duck",        "rooster"};
    return names;
}

using Texts = std::vector<const char*>;  // one per line name, in that order

// A language's voices to try in order, each with its texts.
struct Voice {
    const char* name;
    const Texts* texts;
};
struct Language {
    const char* code;
    std::vector<Voice> voices;
};

inline const std::vector<Language>& Languages() {
    static const Texts spanish{"¡Hola! ¡Soy Tuvik!",
                               "¡Muy bien!", "¡Genial!", "¡Sí!", "¡Uy!", "¡Inténtalo otra vez!", "¡Ese no!",
                               "¡Piano!", "¡Trompeta!", "¡Platillos!", "¡Guitarra!", "¡Tambor!",
                               "¡Adiós, piano!", "¡Adiós, trompeta!", "¡Adiós, platillos!", "¡Adiós, guitarra!", "¡Adiós, tambor!",
                               "¡Guau guau!", "¡Miau!", "¡Muuu!", "¡Oinc oinc!", "¡Beee!", "¡Iiijiii!", "¡Cua cua!",
                               "¡Quiquiriquí!"};
    static const Texts english{"Hello! I'm Tuvik!",
                               "Well done!", "Great!", "Yes!", "Oops!", "Try again!", "Not that one!",
                               "Piano!", "Trumpet!", "Cymbals!", "Guitar!", "Drum!",
                               "Bye, piano!", "Bye, trumpet!", "Bye, cymbals!", "Bye, guitar!", "Bye, drum!",
                               "Woof woof!", "Meow!", "Moo!", "Oink oink!", "Baa!", "Neigh!", "Quack quack!",
                               "Cock-a-doodle-doo!"};
    static const Texts portuguese{"Olá! Eu sou o Tuvik!",
                                  "Muito bem!", "Boa!", "Isso!", "Ops!", "Tenta outra vez!", "Esse não!",
                                  "Piano!", "Trompete!", "Pratos!", "Violão!", "Tambor!",
                                  "Tchau, piano!", "Tchau, trompete!", "Tchau, pratos!", "Tchau, violão!", "Tchau, tambor!",
                                  "Au au!", "Miau!", "Muuu!", "Óinc óinc!", "Méé!", "Iiirrí!", "Quá quá!",
                                  "Cocoricó!"};
    static const Texts pinyin{"ni3 hao3! wo3 shi4 tu2 wei2 ke4!",
                              "zhen1 bang4!", "tai4 hao3 le!", "dui4!", "ai1 ya1!", "zai4 shi4 yi2 ci4!",
                              "bu2 shi4 zhe4 ge4!",
                              "gang1 qin2!", "xiao3 hao4!", "bo2!", "ji2 ta1!", "gu3!",
                              "zai4 jian4, gang1 qin2!", "zai4 jian4, xiao3 hao4!", "zai4 jian4, bo2!",
                              "zai4 jian4, ji2 ta1!", "zai4 jian4, gu3!",
                              "wang1 wang1!", "miao1 miao1!", "mou1 mou1!", "heng1 heng1!", "mie1 mie1!",
                              "xi1 lv4 lv4!", "ga1 ga1!", "wo1 wo1 wo1!"};
    static const Texts hanzi{"你好！我是图维克！",
                             "真棒！", "太好了！", "对！", "哎呀！", "再试一次！", "不是这个！",
                             "钢琴！", "小号！", "钹！", "吉他！", "鼓！",
                             "再见，钢琴！", "再见，小号！", "再见，钹！", "再见，吉他！", "再见，鼓！",
                             "汪汪！", "喵喵！", "哞哞！", "哼哼！", "咩咩！", "希律律！", "嘎嘎！", "喔喔喔！"};
    static const Texts japanese{"こんにちは！ぼく、トゥビック！",
                                "よくできたね！", "すごい！", "そうだよ！", "おっと！", "もういっかい！", "それじゃないよ！",
                                "ピアノ！", "トランペット！", "シンバル！", "ギター！", "たいこ！",
                                "バイバイ、ピアノ！", "バイバイ、トランペット！", "バイバイ、シンバル！", "バイバイ、ギター！",
                                "バイバイ、たいこ！",
                                "ワンワン！", "ニャー！", "モー！", "ブーブー！", "メー！", "ヒヒーン！", "ガーガー！",
                                "コケコッコー！"};
    static const Texts korean{"안녕! 나는 투빅이야!",
                              "잘했어!", "멋져!", "맞아!", "앗!", "다시 해 봐!", "그거 아니야!",
                              "피아노!", "트럼펫!", "심벌즈!", "기타!", "북!",
                              "안녕, 피아노!", "안녕, 트럼펫!", "안녕, 심벌즈!", "안녕, 기타!", "안녕, 북!",
                              "멍멍!", "야옹!", "음매!", "꿀꿀!", "매에!", "히힝!", "꽥꽥!", "꼬끼오!"};
    static const Texts french{"Salut ! Je suis Tuvik !",
                              "Bravo !", "Super !", "Oui !", "Oups !", "Essaie encore !", "Pas celui-là !",
                              "Piano !", "Trompette !", "Cymbales !", "Guitare !", "Tambour !",
                              "Au revoir, piano !", "Au revoir, trompette !", "Au revoir, cymbales !",
                              "Au revoir, guitare !", "Au revoir, tambour !",
                              "Ouaf ouaf !", "Miaou !", "Meuh !", "Groin groin !", "Bêê !", "Hiii !", "Coin coin !",
                              "Cocorico !"};
    static const Texts italian{"Ciao! Sono Tuvik!",
                               "Bravo!", "Fantastico!", "Sì!", "Ops!", "Riprova!", "Non quello!",
                               "Pianoforte!", "Tromba!", "Piatti!", "Chitarra!", "Tamburo!",
                               "Ciao, pianoforte!", "Ciao, tromba!", "Ciao, piatti!", "Ciao, chitarra!", "Ciao, tamburo!",
                               "Bau bau!", "Miao!", "Muuu!", "Oink oink!", "Beee!", "Iiih!", "Qua qua!",
                               "Chicchirichì!"};
    static const Texts german{"Hallo! Ich bin Tuvik!",
                              "Gut gemacht!", "Super!", "Ja!", "Hoppla!", "Versuch es nochmal!", "Nein, das nicht!",
                              "Klavier!", "Trompete!", "Becken!", "Gitarre!", "Trommel!",
                              "Tschüss, Klavier!", "Tschüss, Trompete!", "Tschüss, Becken!", "Tschüss, Gitarre!",
                              "Tschüss, Trommel!",
                              "Wau wau!", "Miau!", "Muh!", "Grunz grunz!", "Mäh!", "Wieher!", "Quak quak!",
                              "Kikeriki!"};
    static const Texts russian{"Привет! Я Тувик!",
                               "Молодец!", "Здорово!", "Ура!", "Ой!", "Попробуй ещё!", "Не тот!",
                               "Пианино!", "Труба!", "Тарелки!", "Гитара!", "Барабан!",
                               "Пока, пианино!", "Пока, труба!", "Пока, тарелки!", "Пока, гитара!", "Пока, барабан!",
                               "Гав-гав!", "Мяу!", "Му-у!", "Хрю-хрю!", "Бе-е!", "И-го-го!", "Кря-кря!", "Ку-ка-ре-ку!"};
    static const Texts turkish{"Merhaba! Ben Tuvik!",
                               "Aferin!", "Harika!", "Evet!", "Hop!", "Bir daha dene!", "O değil!",
                               "Piyano!", "Trompet!", "Ziller!", "Gitar!", "Davul!",
                               "Hoşça kal, piyano!", "Hoşça kal, trompet!", "Hoşça kal, ziller!", "Hoşça kal, gitar!",
                               "Hoşça kal, davul!",
                               "Hav hav!", "Miyav!", "Mööö!", "Oink oink!", "Meee!", "İhihi!", "Vak vak!", "Ü ürü üüü!"};
    static const Texts indonesian{"Halo! Aku Tuvik!",
                                  "Hebat!", "Bagus!", "Ya!", "Ups!", "Coba lagi!", "Bukan yang itu!",
                                  "Piano!", "Trompet!", "Simbal!", "Gitar!", "Drum!",
                                  "Dadah, piano!", "Dadah, trompet!", "Dadah, simbal!", "Dadah, gitar!", "Dadah, drum!",
                                  "Guk guk!", "Meong!", "Mooo!", "Oink oink!", "Mbeee!", "Hiiee!", "Kwek kwek!",
                                  "Kukuruyuk!"};
    static const std::vector<Language> languages{
        {"es", {{"es", &spanish}}},
        {"en", {{"en", &english}}},
        {"pt", {{"pt-br", &portuguese}}},
        // Pinyin reads the most reliably; the voice that reads characters is there on more systems.
        {"zh", {{"cmn-latn-pinyin", &pinyin}, {"cmn", &hanzi}}},
        {"ja", {{"ja", &japanese}}},
        {"ko", {{"ko", &korean}}},
        {"fr", {{"fr", &french}}},
        {"it", {{"it", &italian}}},
        {"de", {{"de", &german}}},
        {"ru", {{"ru", &russian}}},
        {"tk", {{"tr", &turkish}}},
        {"hi", {{"id", &indonesian}}},
        {"n_es", {{"es-419", &spanish}, {"es", &spanish}}},
    };
    return languages;
}

}  // namespace tuvik::spoken
