#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/storage/Result.h"

namespace tuvik {

// What a channel animates on its target object: its transform, its blend shapes, or an interface
// element's look (an Image's sprite, a Graphic's colour).
enum class AnimationPath { Translation, Rotation, Scale, Weights, Sprite, Color };
enum class AnimationInterpolation { Linear, Step };

// Keyframes of one property of one object, found by name. Values are `width` floats per key:
// 3 for a translation or scale, 4 for a rotation (x, y, z, w), one per blend shape for weights
// (0 to 1, as a model stores them), 4 for a colour (r, g, b, a, 0 to 1), and for a sprite one, the
// index of its name in `sprites` (a sprite channel is a step channel).
struct AnimationChannel {
    std::string target;
    AnimationPath path = AnimationPath::Translation;
    AnimationInterpolation interpolation = AnimationInterpolation::Linear;
    int width = 3;
    std::vector<float> times;   // seconds, not decreasing
    std::vector<float> values;  // times.size() × width
    std::vector<std::string> sprites{};  // a sprite channel's names, one a key

    // The value at `time` (before the first key: the first, after the last: the last) into `out`,
    // `width` floats. Rotations are slerped and come out of unit length.
    void Sample(double time, float* out) const;
};

// A call a clip makes as it plays past `time`: the operation registered under `function`
// (Component::RegisterInvokable) on the animated object's components.
struct AnimationEvent {
    double time = 0;  // seconds into the clip, within its length
    std::string function;
};

// A named set of channels, as a model's animation holds them, and the events it calls.
struct AnimationClip {
    std::string name;
    std::vector<AnimationChannel> channels;
    std::vector<AnimationEvent> events;  // by time, not decreasing

    float length() const;  // the last key's time (0 without keys)
    // The time in the clip of a play `time` seconds in: wrapped into [0, length) when it loops,
    // else held at the ends. A time that is not a number is 0.
    double ClipTime(double time, bool loop) const;
};

// A model's clips by name, immutable once made, so that every animator playing them shares them.
struct ClipSet {
    std::vector<AnimationClip> clips;

    const AnimationClip* Find(std::string_view name) const;  // null when there is none of that name

    // The clip asset "animations/<name>" (docs/assets.md gives the format), or null with one error
    // line: the asset is absent, cannot be read, is not JSON, or breaks the format. A sprite or
    // colour channel whose data is bad is left out with one error line, and its clip goes on.
    static std::shared_ptr<const ClipSet> Load(std::string_view name);
    // A clip asset's JSON value, or one error naming `asset` and the place; the channels left out
    // are said in error lines, when the rest loads.
    static Result<std::shared_ptr<const ClipSet>> FromJson(const nlohmann::ordered_json& json, std::string_view asset);
};

}  // namespace tuvik
