#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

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

}  // namespace tuvik
