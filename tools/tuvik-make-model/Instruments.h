#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "Character.h"
#include "Clips.h"

namespace tuvik::model {

// The instruments Tuvik plays, in the order of the play modes: each is a prop model of its own name
// (piano.glb, ...) and clips of his named after it ("pianoPickUp", "pianoHold", "pianoPlay_0" to
// "pianoPlay_2", "pianoPutDown").
inline constexpr std::array<const char*, 5> kInstrumentNames{"piano", "trumpet", "cymbals", "guitar", "drum"};

// His clips for every instrument, made from the same poses as the props' clips.
std::vector<CharacterClip> InstrumentClips();

// Writes the prop `name` with one animation for each of `clips` ("down", "pickUp", "hold",
// "play_0" to "play_2", "putDown"): in his model space, so that placed where he stands it lies on
// the floor beside him, rides in his hands and is played as he plays it. Throws std::runtime_error
// for a clip it has no animation for, or when the file cannot be written.
void MakeInstrument(const std::string& name, const std::vector<ClipUse>& clips, const std::filesystem::path& file);

}  // namespace tuvik::model
