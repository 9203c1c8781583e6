/*
 * Gathers from controller JSON which clips are played and for how long, and samples pose functions
 * into keyframe animations of those lengths. ReadClipUses fills one list over the controllers it
 * is given, with one ClipUse for a clip name; the entry keeps the place where the clip was first
 * met, which Missing and WrongLength name in their errors. AddClip takes such an entry, collects a
 * pose for each key time, then turns the poses into one Track per animated node and hands them to
 * GltfFile::AddAnimation with a shared list of times.
 */
#include "Clips.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace tuvik::model {

namespace {

// Clips longer than this are refused: no state of ours comes near it, and the keys are kept a few.
constexpr double kMaxLength = 60;

// `uses` carries over from one controller to the next, so a conflict between two files is found as
// well as one within a file. A name or loop flag of the wrong type throws the JSON library's own
// exception, to which ReadClipUses adds the file's path.
void ReadLayers(const nlohmann::json& json, const std::filesystem::path& controller, std::vector<ClipUse>& uses) {
    const auto fail = [&](const std::string& why) { return std::runtime_error(controller.string() + ": " + why); };
    for (const auto& layer : json["layers"]) {
        if (!layer.is_object() || !layer.contains("states") || !layer["states"].is_array())
            throw fail("a layer has no states");
        const std::string layerName = layer.value("name", "");
        for (const auto& state : layer["states"]) {
            // The order of the tests matters: a const operator[] must not be asked for an absent
            // key, and get<double>() throws on anything but a number. A length of 0 is refused, 60
            // is accepted.
            if (!state.is_object() || !state.contains("clip") || !state["clip"].is_string() ||
                !state.contains("length") || !state["length"].is_number() || !(state["length"].get<double>() > 0) ||
                state["length"].get<double>() > kMaxLength)
                throw fail("a state of layer \"" + layerName + "\" has no clip or no length between 0 and 60 s");
            const ClipUse use{state["clip"].get<std::string>(), state["length"].get<double>(),
                              state.value("loop", false),       controller,
                              state.value("name", ""),          layerName};
            bool known = false;
            for (const ClipUse& other : uses) {
                if (other.name != use.name) continue;
                known = true;
                // Exact comparison is enough, as the same decimal text parses to the same double:
                // 0.8 in two files agrees, 0.8 and 0.81 do not.
                if (other.length != use.length || other.layer != use.layer)
                    throw fail("clip \"" + use.name + "\" is played with two lengths or on two layers (see " +
                               other.controller.filename().string() + ")");
            }
            if (!known) uses.push_back(use);
        }
    }
}

}  // namespace

std::runtime_error ClipUse::Missing(const std::string& model) const {
    return std::runtime_error(controller.string() + ": state \"" + state + "\" plays clip \"" + name + "\", which " +
                              model + " does not have");
}

std::runtime_error ClipUse::WrongLength(double made) const {
    std::ostringstream why;
    // With the default six digits, 0.8333331 and 0.8333334 would both print as 0.833333 and the
    // message would seem to contradict itself.
    why << std::setprecision(12) << controller.string() << ": state \"" << state << "\" plays clip \"" << name
        << "\" for " << length << " s, but it is made to last " << made << " s";
    return std::runtime_error(why.str());
}

std::vector<ClipUse> ReadClipUses(const std::vector<std::filesystem::path>& controllers) {
    std::vector<ClipUse> uses;
    for (const std::filesystem::path& controller : controllers) {
        std::ifstream in(controller);
        if (!in) throw std::runtime_error(controller.string() + ": cannot be read");
        // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
        const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        if (json.is_discarded()) throw std::runtime_error(controller.string() + ": is not JSON");
        if (!json.is_object() || !json.contains("layers") || !json["layers"].is_array())
            throw std::runtime_error(controller.string() + ": has no layers");
        try {
            ReadLayers(json, controller, uses);
        } catch (const nlohmann::json::exception& e) {  // a name or a loop flag of the wrong type
            throw std::runtime_error(controller.string() + ": " + e.what());
        }
    }
    return uses;
}

// The cubic has zero slope at 0 and 1, so motion starts and stops without a jerk: 0.25 gives
// 0.0625 * 2.5 = 0.15625.
double Smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// `in` and `out` are divisors and must be above zero. If together they exceed the length, the two
// ramps overlap and their product never reaches 1.
double Envelope(double time, double length, double in, double out) {
    return Smooth(time / in) * Smooth((length - time) / out);
}

void AddClip(GltfFile& file, const ClipUse& clip, const ClipTargets& targets, const PoseAt& pose) {
    // The step count is rounded to a whole number and the keys spread evenly: 0.5 s gives 15 steps
    // and 16 keys. A very short clip still gets a key between its ends.
    const int steps = std::max(2, static_cast<int>(std::lround(clip.length * 30)));
    std::vector<double> times;
    std::vector<Pose> poses;
    for (int i = 0; i <= steps; ++i) {
        times.push_back(i == steps ? clip.length : clip.length * i / steps);
        poses.push_back(clip.loop && i == steps ? poses.front() : pose(times.back(), clip.length));
    }
    std::vector<Track> tracks;
    for (std::size_t r = 0; r < targets.rotated.size(); ++r) {
        Track track{targets.rotated[r], "rotation", {}};
        // q and -q are the same rotation, so a flip leaves the pose as it was. Starting from the
        // identity gives the first key a w that is not negative.
        glm::dquat previous(1, 0, 0, 0);
        for (const Pose& p : poses) {
            // Neighbouring keys on the same side of the sphere, so linear blending takes the short way.
            glm::dquat q = glm::normalize(p.rotations.at(r));
            if (glm::dot(q, previous) < 0) q = -q;
            previous = q;
            // glTF stores x, y, z, w, while the glm constructor above takes w first.
            track.values.insert(track.values.end(), {q.x, q.y, q.z, q.w});
        }
        tracks.push_back(std::move(track));
    }
    // The member pointer picks which list of the pose to read. at() throws if a pose has fewer
    // entries than there are nodes for it.
    const auto vectors = [&](const std::vector<int>& nodes, const char* path, std::vector<dvec3> Pose::*of,
                             bool step = false) {
        for (std::size_t t = 0; t < nodes.size(); ++t) {
            Track track{nodes[t], path, {}, step};
            for (const Pose& p : poses) {
                const dvec3& v = (p.*of).at(t);
                track.values.insert(track.values.end(), {v.x, v.y, v.z});
            }
            tracks.push_back(std::move(track));
        }
    };
    vectors(targets.translated, "translation", &Pose::translations);
    vectors(targets.scaled, "scale", &Pose::scales);
    vectors(targets.switched, "scale", &Pose::switches, true);
    file.AddAnimation(clip.name, times, tracks);
}

}  // namespace tuvik::model
