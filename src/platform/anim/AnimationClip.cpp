#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/JsonCheck.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"

namespace tuvik {

void AnimationChannel::Sample(double time, float* out) const {
    const auto w = static_cast<std::size_t>(width);
    if (times.empty() || values.size() < times.size() * w) {
        std::fill(out, out + w, 0.0f);
        return;
    }
    // The first key after `time`; the value lies between it and the one before.
    const auto next = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    const auto key = [&](std::size_t k) { return values.data() + k * w; };
    if (next == 0 || next == times.size() || interpolation == AnimationInterpolation::Step) {
        const float* v = key(next == 0 ? 0 : next - 1);
        std::copy(v, v + w, out);
        return;
    }
    const float* a = key(next - 1);
    const float* b = key(next);
    const double span = times[next] - times[next - 1];
    const float t = span > 0 ? static_cast<float>((time - times[next - 1]) / span) : 1.0f;
    if (path == AnimationPath::Rotation) {
        const glm::quat q = glm::slerp(glm::normalize(glm::quat(a[3], a[0], a[1], a[2])),
                                       glm::normalize(glm::quat(b[3], b[0], b[1], b[2])), t);
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        return;
    }
    for (std::size_t i = 0; i < w; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
}

float AnimationClip::length() const {
    float last = 0;
    for (const auto& c : channels)
        if (!c.times.empty()) last = std::max(last, c.times.back());
    return last;
}

double AnimationClip::ClipTime(double time, bool loop) const {
    if (!std::isfinite(time)) return 0;
    const double end = length();
    if (!loop || end <= 0) return std::clamp(time, 0.0, end);
    const double wrapped = std::fmod(time, end);
    return wrapped < 0 ? wrapped + end : wrapped;
}

const AnimationClip* ClipSet::Find(std::string_view name) const {
    for (const auto& clip : clips)
        if (clip.name == name) return &clip;
    return nullptr;
}

namespace {
using namespace JsonCheck;

// As the float the clip keeps, in its shortest decimal.
std::string Seconds(double t) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(t)).ptr;
    return std::string(text, end) + " s";
}

AnimationChannel Channel(const Json& j, const std::string& where) {
    Object(j, where, {"target", "path", "interpolation", "times", "values"});
    AnimationChannel c;
    c.target = Name(Require(j, "target", where), Field(where, "target"));
    const std::string path = String(Require(j, "path", where), Field(where, "path"));
    if (path == "translation") c.path = AnimationPath::Translation, c.width = 3;
    else if (path == "rotation") c.path = AnimationPath::Rotation, c.width = 4;
    else if (path == "scale") c.path = AnimationPath::Scale, c.width = 3;
    else if (path == "weights") c.path = AnimationPath::Weights, c.width = 0;
    else if (path == "sprite") c.path = AnimationPath::Sprite, c.width = 1, c.interpolation = AnimationInterpolation::Step;
    else if (path == "color") c.path = AnimationPath::Color, c.width = 4;
    else Fail(Field(where, "path"), "must be \"translation\", \"rotation\", \"scale\", \"weights\", \"sprite\" or \"color\", not " + Quote(path));
    if (const Json* interpolation = Find(j, "interpolation")) {
        const std::string mode = String(*interpolation, Field(where, "interpolation"));
        if (mode == "linear") c.interpolation = AnimationInterpolation::Linear;
        else if (mode == "step") c.interpolation = AnimationInterpolation::Step;
        else Fail(Field(where, "interpolation"), "must be \"linear\" or \"step\", not " + Quote(mode));
        // A picture cannot be part one sprite and part the next.
        if (c.path == AnimationPath::Sprite && c.interpolation != AnimationInterpolation::Step)
            Fail(Field(where, "interpolation"), "a sprite channel steps from one sprite to the next: it must be \"step\"");
    }

    const std::string timesWhere = Field(where, "times");
    const Json& times = Array(Require(j, "times", where), timesWhere);
    if (times.empty()) Fail(timesWhere, "a channel needs at least one key");
    for (std::size_t k = 0; k < times.size(); ++k) {
        const double t = NonNegative(times[k], timesWhere + ", key " + std::to_string(k + 1));
        if (!c.times.empty() && !(static_cast<float>(t) > c.times.back()))
            Fail(timesWhere, "key " + std::to_string(k + 1) + " at " + Seconds(t) + " does not come after key " +
                                 std::to_string(k) + " at " + Seconds(c.times.back()) + ": times must increase");
        c.times.push_back(static_cast<float>(t));
    }

    const std::string valuesWhere = Field(where, "values");
    const Json& values = Array(Require(j, "values", where), valuesWhere);
    // Weights take as many values a key as the object has blend shapes.
    if (c.path == AnimationPath::Weights) c.width = static_cast<int>(std::max<std::size_t>(1, values.size() / times.size()));
    const std::size_t width = static_cast<std::size_t>(c.width);
    if (values.size() != times.size() * width) {
        Fail(valuesWhere, std::to_string(values.size()) + " values for " + std::to_string(times.size()) + " keys of " +
                              (c.path == AnimationPath::Weights ? "the same number of blend shapes each"
                                                                : std::to_string(width) + " (" + path + ")"));
    }
    for (std::size_t v = 0; v < values.size(); ++v) {
        const std::string at = valuesWhere + ", value " + std::to_string(v + 1);
        if (c.path == AnimationPath::Sprite) {
            c.sprites.push_back(Name(values[v], at));
            c.values.push_back(static_cast<float>(v));
            continue;
        }
        c.values.push_back(Float(values[v], at));
        if (c.path == AnimationPath::Color && !(c.values.back() >= 0 && c.values.back() <= 1))
            Fail(at, Shown(values[v]) + " is not a colour's part, 0 to 1");
    }
    if (c.path == AnimationPath::Rotation) {
        for (std::size_t k = 0; k < times.size(); ++k) {
            const float* q = c.values.data() + k * 4;
            const double squared = double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3];
            if (!(squared > 1e-12)) Fail(valuesWhere, "key " + std::to_string(k + 1) + " is no rotation: its quaternion has length 0");
        }
    }
    return c;
}

// Whether a channel is one of the interface's looks, whose bad data leaves only that channel out.
bool LeftOutWhenBad(const Json& channel) {
    const Json* path = channel.is_object() ? Find(channel, "path") : nullptr;
    return path && (*path == "sprite" || *path == "color");
}

AnimationClip Clip(const Json& j, std::string where, std::vector<std::string>& leftOut) {
    Object(j, where, {"name", "channels", "events"});
    AnimationClip clip;
    clip.name = Name(Require(j, "name", where), Field(where, "name"));
    where = "clip " + Quote(clip.name);
    const Json& channels = Array(Require(j, "channels", where), Field(where, "channels"));
    if (channels.empty()) Fail(where, "a clip needs at least one channel (its length is its last key's time)");
    for (std::size_t i = 0; i < channels.size(); ++i) {
        try {
            clip.channels.push_back(Channel(channels[i], where + ", channel " + std::to_string(i + 1)));
        } catch (const LoadError& e) {
            if (!LeftOutWhenBad(channels[i])) throw;
            leftOut.push_back(e.message + "; the channel is left out");
        }
    }
    const double length = clip.length();
    if (const Json* events = Find(j, "events")) {
        const Json& list = Array(*events, Field(where, "events"));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + ", event " + std::to_string(i + 1);
            Object(list[i], at, {"time", "function"});
            AnimationEvent e;
            e.time = NonNegative(Require(list[i], "time", at), Field(at, "time"));
            // Compared as the float the keys are: an event written at the last key's time is at the end.
            if (static_cast<float>(e.time) > length)
                Fail(Field(at, "time"), Seconds(e.time) + " is past the clip's end at " + Seconds(length));
            e.time = std::min(e.time, length);
            if (!clip.events.empty() && e.time < clip.events.back().time)
                Fail(Field(at, "time"), Seconds(e.time) + " comes before the event before it, at " + Seconds(clip.events.back().time) +
                                            ": events go in time order");
            e.function = Name(Require(list[i], "function", at), Field(at, "function"));
            clip.events.push_back(std::move(e));
        }
    }
    return clip;
}

}  // namespace

Result<std::shared_ptr<const ClipSet>> ClipSet::FromJson(const nlohmann::ordered_json& json, std::string_view asset) {
    auto set = std::make_shared<ClipSet>();
    std::vector<std::string> leftOut;
    try {
        Object(json, "", {"clips"});
        const Json& clips = Array(Require(json, "clips", ""), Quote("clips"));
        if (clips.empty()) Fail("", "an animations asset needs at least one clip");
        std::set<std::string, std::less<>> names;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            set->clips.push_back(Clip(clips[i], "clip " + std::to_string(i + 1), leftOut));
            if (!names.insert(set->clips.back().name).second) Fail("", "two clips are named " + Quote(set->clips.back().name));
        }
    } catch (const LoadError& e) {
        return Error{"clip asset " + Quote(asset) + ": " + e.message};
    }
    for (const std::string& problem : leftOut) Log::Error("clip asset " + Quote(asset) + ": " + problem);
    return std::shared_ptr<const ClipSet>(std::move(set));
}

std::shared_ptr<const ClipSet> ClipSet::Load(std::string_view name) {
    const std::string asset = "animations/" + std::string(name);
    auto json = Assets::Json(asset);  // says itself what is wrong with a file it cannot read
    if (!json) {
        if (auto there = Assets::Text(asset); there.ok() && !there.value())
            Log::Error("clip asset " + Quote(asset) + ": there is no such asset");
        return nullptr;
    }
    auto set = FromJson(*json, asset);
    if (!set) {
        Log::Error(set.error());
        return nullptr;
    }
    return std::move(set).value();
}

}  // namespace tuvik
