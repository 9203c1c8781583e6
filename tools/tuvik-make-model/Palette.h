#pragma once
#include <array>
#include <cstdint>

namespace tuvik::model {

// The swatches of the palette texture that every material of the models samples: a vertex's
// texture coordinate is the centre of its swatch, so each face shows one flat colour whatever the
// filtering. The texture is kPaletteColumns × kPaletteColumns swatches of kSwatchPixels square.
enum Swatch : int {
    kTeal,   // Tuvik's body
    kCream,  // belly and muzzle
    kPink,   // cheeks and the insides of the ears
    kMouth,  // inside the mouth
    kTongue,
    kWhite,  // eyeballs and their highlights
    kPupil,
    kOrange,  // feet
    kRed,     // the car's body
    kYellow,  // the car's cabin, hubs and lamps
    kTyre,
    kGlass,
    kSilver,  // bumpers
    kGreen,   // the props' bright colours, with the ones above
    kBlue,
    kPurple,
    kSwatchCount
};

inline constexpr int kPaletteColumns = 4;
inline constexpr int kSwatchPixels = 8;
static_assert(kSwatchCount <= kPaletteColumns * kPaletteColumns);

inline constexpr std::array<std::array<std::uint8_t, 3>, kSwatchCount> kSwatchColours{{
    {38, 196, 186},   // teal
    {255, 239, 204},  // cream
    {255, 150, 172},  // pink
    {150, 32, 62},    // mouth
    {255, 112, 136},  // tongue
    {255, 255, 255},  // white
    {58, 34, 26},     // pupil: dark brown
    {255, 150, 40},   // orange
    {232, 40, 44},    // red
    {255, 206, 38},   // yellow
    {52, 52, 60},     // tyre
    {168, 222, 255},  // glass
    {206, 212, 220},  // silver
    {84, 200, 64},    // green
    {40, 120, 232},   // blue
    {150, 76, 210},   // purple
}};

}  // namespace tuvik::model
