#include "Character.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "Palette.h"

namespace tuvik::model {

const std::array<Bone, kJointCount> kBones{{
    {"Hips", -1, {0, 0.30, 0}},
    {"Spine", kHips, {0, 0.38, 0}},
    {"Chest", kSpine, {0, 0.47, 0}},
    {"Neck", kChest, {0, 0.56, 0}},
    {"Head", kNeck, {0, 0.61, 0}},
    {"Lid.L", kHead, {0.085, 0.80, 0.16}},
    {"Lid.R", kHead, {-0.085, 0.80, 0.16}},
    {"Arm.L", kChest, {0.15, 0.50, 0}},
    {"Arm.R", kChest, {-0.15, 0.50, 0}},
    {"Forearm.L", kArmL, {0.235, 0.41, 0.02}},
    {"Forearm.R", kArmR, {-0.235, 0.41, 0.02}},
    {"Hand.L", kForearmL, {0.285, 0.335, 0.035}},
    {"Hand.R", kForearmR, {-0.285, 0.335, 0.035}},
    {"Thigh.L", kHips, {0.09, 0.27, 0}},
    {"Thigh.R", kHips, {-0.09, 0.27, 0}},
    {"Shin.L", kThighL, {0.095, 0.165, 0.015}},
    {"Shin.R", kThighR, {-0.095, 0.165, 0.015}},
    {"Foot.L", kShinL, {0.10, 0.075, 0}},
    {"Foot.R", kShinR, {-0.10, 0.075, 0}},
    {"Toe.L", kFootL, {0.10, 0.035, 0.10}},
    {"Toe.R", kFootR, {-0.10, 0.035, 0.10}},
}};

namespace {

// The meshing grid, coarse enough to draw fast in software; where neighbouring normals on it turn
// more than kRefineDegrees (the arms, hands, ears and mouth) its edges are split, as the grid alone
// shows those curves as lumps in the shading.
constexpr double kCell = 0.022, kRefineDegrees = 14;
constexpr double kEyeRadius = 0.072;
// How far in from its centre towards the nose the lid goes without outline.
constexpr double kLidSunkInset = 0.012;

// A shape of the body, moved by `bone` (kTrunk: by the spine's joints, by height); `blend` is how
// wide a fillet joins it to what came before.
constexpr int kTrunk = -1;
struct Shape {
    int bone;
    Field sdf;
    double blend;
};

dvec3 Mirror(const dvec3& p) { return {-p.x, p.y, p.z}; }

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    const auto add = [&](int bone, double blend, Field sdf) { shapes.push_back({bone, std::move(sdf), blend}); };
    add(kTrunk, 0, EllipsoidAt({0, 0.40, 0}, {0.20, 0.19, 0.175}));
    // The big head, its muzzle, nose and round ears.
    add(kHead, 0.07, EllipsoidAt({0, 0.765, 0}, {0.235, 0.205, 0.205}));
    add(kHead, 0.05, EllipsoidAt({0, 0.69, 0.15}, {0.12, 0.075, 0.07}));
    add(kHead, 0.012, EllipsoidAt({0, 0.728, 0.218}, {0.032, 0.022, 0.02}));
    for (int side : {1, -1}) {
        const auto s = [side](const dvec3& p) { return side > 0 ? p : Mirror(p); };
        const auto at = [](int joint) { return kBones[static_cast<std::size_t>(joint)].rest; };
        const int arm = side > 0 ? kArmL : kArmR, forearm = arm + 2, hand = arm + 4;
        const int thigh = side > 0 ? kThighL : kThighR, shin = thigh + 2, foot = thigh + 4, toe = thigh + 6;
        add(kHead, 0.04, EllipsoidAt(s({0.16, 0.93, -0.03}), {0.065, 0.065, 0.04}));
        add(arm, 0.04, CapsuleBetween(at(arm) - s({0.01, -0.01, 0}), at(forearm), 0.05, 0.043));
        add(forearm, 0.02, CapsuleBetween(at(forearm), at(hand), 0.043, 0.038));
        // A mitten with a thumb pointing forwards.
        add(hand, 0.03, EllipsoidAt(s({0.305, 0.29, 0.045}), {0.05, 0.058, 0.042}));
        add(hand, 0.015, EllipsoidAt(s({0.29, 0.305, 0.085}), {0.02, 0.024, 0.026}));
        add(thigh, 0.05, CapsuleBetween(at(thigh), at(shin), 0.064, 0.056));
        add(shin, 0.03, CapsuleBetween(at(shin), at(foot), 0.056, 0.05));
        add(foot, 0.03, EllipsoidAt(s({0.10, 0.045, 0.025}), {0.072, 0.046, 0.085}));
        // Three round toes over the front of the foot.
        for (double dx : {-0.036, 0.0, 0.036})
            add(toe, 0.018, EllipsoidAt(s({0.10 + dx, 0.034, 0.112}), {0.026, 0.03, 0.032}));
    }
    return shapes;
}

// Where the lips meet: a line that curves up at the corners into a smile.
double MouthLine(double x) { return 0.672 + 3.0 * x * x; }
dvec3 MouthSpace(const dvec3& p) { return {p.x, p.y - MouthLine(p.x), p.z}; }
double Cavity(const dvec3& p) { return Ellipsoid(MouthSpace(p), {0, 0, 0.20}, {0.062, 0.017, 0.05}); }

double BodyField(const std::vector<Shape>& shapes, const dvec3& p) {
    double d = 1e9;
    for (const Shape& shape : shapes)
        d = shape.blend > 0 ? SmoothMin(d, shape.sdf(p), shape.blend) : std::min(d, shape.sdf(p));
    return SmoothMax(d, -Cavity(p), 0.012);
}

double Tongue(const dvec3& p) { return Ellipsoid(MouthSpace(p), {0, -0.021, 0.17}, {0.042, 0.016, 0.04}); }

std::vector<Paint> BodyPaints() {
    std::vector<Paint> paints{
        {kCream, EllipsoidAt({0, 0.37, 0.14}, {0.14, 0.15, 0.10})},       // belly
        {kCream, EllipsoidAt({0, 0.69, 0.17}, {0.128, 0.082, 0.08})},     // muzzle
        {kPupil, EllipsoidAt({0, 0.728, 0.218}, {0.036, 0.026, 0.026})},  // nose
        {kOrange, [](const dvec3& p) { return p.y - 0.085; }},            // feet
        {kMouth, [](const dvec3& p) { return Cavity(p) - 0.004; }},       // inside the mouth
        {kTongue, Tongue},                                                // at the bottom of it
    };
    for (double side : {1.0, -1.0}) {
        paints.push_back({kPink, EllipsoidAt({side * 0.15, 0.70, 0.16}, {0.042, 0.03, 0.06})});   // cheek
        paints.push_back({kPink, EllipsoidAt({side * 0.16, 0.935, 0.0}, {0.042, 0.042, 0.03})});  // inner ear
    }
    return paints;
}

// 1 at the centre of the box of half-size `radii` about `centre`, falling smoothly to 0 at its rim.
double Falloff(const dvec3& p, const dvec3& centre, const dvec3& radii) {
    const double r = glm::dot((p - centre) / radii, (p - centre) / radii);
    return r >= 1 ? 0.0 : (1 - r) * (1 - r);
}

// 1 below the lips, 0 above them, blending over a couple of centimetres.
double BelowLips(const dvec3& p) {
    const double s = std::clamp(0.5 - (p.y - MouthLine(p.x)) / 0.02, 0.0, 1.0);
    return s * s * (3 - 2 * s);
}

// The face's morph targets as moves of the rest surface, in kMorphNames' order.
dvec3 MorphOffset(int target, const dvec3& p) {
    const double below = BelowLips(p);
    switch (target) {
        case 0: {  // the jaw drops, the upper lip lifts a little
            const double f = Falloff(p, {0, 0.672, 0.19}, {0.14, 0.12, 0.14});
            return f * (below * dvec3(0, -0.05, -0.008) + (1 - below) * dvec3(0, 0.008, 0));
        }
        case 1: {  // the corners go up and out
            const double f = Falloff(p, {0, 0.68, 0.19}, {0.11, 0.07, 0.12}), u = p.x / 0.065;
            return f * dvec3(0.012 * u, 0.026 * u * u - 0.003, -0.006 * u * u);
        }
        default: {  // the lips gather into a round, pushed-out O
            const double f = Falloff(p, {0, 0.672, 0.2}, {0.1, 0.07, 0.1});
            return f * dvec3(-0.55 * p.x, below * -0.022 + (1 - below) * 0.01, 0.025);
        }
    }
}

// Joint weights: each shape pulls a point by how near its surface the point is compared with the
// nearest shape's, so a point on one shape goes with its bone and one in a fillet with both; the
// trunk's pull goes to the spine's joints by height. The four strongest joints are kept.
void Weigh(const std::vector<Shape>& shapes, const dvec3& p, std::array<std::uint16_t, 4>& joints,
           std::array<float, 4>& weights) {
    std::vector<double> d;
    for (const Shape& shape : shapes) d.push_back(shape.sdf(p));
    const double nearest = *std::min_element(d.begin(), d.end());
    std::array<double, kJointCount> w{};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const double pull = std::exp(-(d[i] - nearest) / 0.012);
        if (shapes[i].bone != kTrunk) {
            w[static_cast<std::size_t>(shapes[i].bone)] += pull;
            continue;
        }
        // Linear between the heights of neighbouring joints of the spine.
        constexpr int spine[] = {kHips, kSpine, kChest, kNeck};
        const double y = std::clamp(p.y, kBones[kHips].rest.y, kBones[kNeck].rest.y);
        for (std::size_t k = 0; k + 1 < std::size(spine); ++k) {
            const double lo = kBones[static_cast<std::size_t>(spine[k])].rest.y,
                         hi = kBones[static_cast<std::size_t>(spine[k + 1])].rest.y;
            if (y < lo || y > hi) continue;
            const double u = (y - lo) / (hi - lo);
            w[static_cast<std::size_t>(spine[k])] += pull * (1 - u);
            w[static_cast<std::size_t>(spine[k + 1])] += pull * u;
            break;
        }
    }
    std::array<int, kJointCount> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return w[static_cast<std::size_t>(a)] > w[static_cast<std::size_t>(b)]; });
    double total = 0;
    for (int i = 0; i < 4; ++i) total += w[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
    float rest = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto joint = static_cast<std::size_t>(order[i]);
        joints[i] = static_cast<std::uint16_t>(joint);
        weights[i] = static_cast<float>(w[joint] / total);
        if (i > 0) rest += weights[i];
    }
    weights[0] = 1.0f - rest;  // exactly 1 in all, whatever the rounding
}

glm::dmat3 TurnX(double degrees) {
    return glm::dmat3(glm::rotate(glm::dmat4(1), glm::radians(degrees), dvec3(1, 0, 0)));
}

// An eye's own axes: towards the camera, its outward side (mirrored between the eyes, so that one
// picture serves both) and up.
struct EyeAxes {
    dvec3 look, outward, up;
};
EyeAxes AxesOfEye(const dvec3& centre) {
    const double side = centre.x > 0 ? 1 : -1;
    const dvec3 look = glm::normalize(dvec3(0, 0.55, 3.4) - centre);
    const dvec3 outward = glm::normalize(dvec3(side, 0, 0) - look * side * look.x);
    return {look, outward, side * glm::cross(look, outward)};
}

struct EyeBall {
    Painted surface;
    std::vector<std::array<float, 2>> uvs;
};

// An eyeball looking at the camera, showing its shape's picture: a point of its front half goes to
// where it lies in the picture seen from straight ahead (the picture's disc), one of the back half
// to the disc's rim.
EyeBall Eye(const dvec3& centre) {
    const EyeAxes axes = AxesOfEye(centre);
    Surface ball = PoleDome(kEyeRadius, 80, 13, 32);
    // Turn the fine pole onto the look direction.
    const dvec3 axis = glm::cross(dvec3(0, 0, 1), axes.look);
    const double angle = std::asin(std::min(1.0, glm::length(axis)));
    Transform(ball, glm::dmat3(glm::rotate(glm::dmat4(1), angle, glm::normalize(axis))), centre);
    EyeBall eye{PaintSurface(ball, kWhite, {}), {}};
    for (const PaintedVertex& v : eye.surface.vertices) {
        const dvec3 d = (v.position - centre) / kEyeRadius;
        glm::dvec2 p(glm::dot(d, axes.outward), glm::dot(d, axes.up));
        if (glm::dot(d, axes.look) < 0) p = glm::length(p) > 0 ? p / glm::length(p) : glm::dvec2(1, 0);
        eye.uvs.push_back({static_cast<float>(0.5 + 0.5 * p.x), static_cast<float>(0.5 - 0.5 * p.y)});
    }
    return eye;
}

// Distance from p to the segment ab.
double ToSegment(const glm::dvec2& p, const glm::dvec2& a, const glm::dvec2& b) {
    const glm::dvec2 ab = b - a;
    return glm::length(p - (a + ab * std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0, 1.0)));
}

// Each shape's colour at a point of its picture, in the eye's axes (x outward, y up) and eyeball
// radii, the disc of radius 1 its front half.
int EyeSwatch(EyeShape shape, const glm::dvec2& p) {
    const double r2 = glm::dot(p, p);
    const dvec3 d(p, std::sqrt(std::max(0.0, 1 - r2)));  // the eyeball's surface there
    const auto within = [&](dvec3 towards, double degrees) {
        return r2 < 1 && glm::dot(d, glm::normalize(towards)) > std::cos(glm::radians(degrees));
    };
    switch (shape) {
        case kRoundEyes:  // a big dark pupil and two highlights
            if (within({0.2, 0.28, 1}, 8.5) || within({-0.18, -0.22, 1}, 4)) return kWhite;
            return within({0, 0, 1}, 30) ? kPupil : kWhite;
        case kHappyEyes: {  // shut, the lids' colour, in a dark arc bowed up
            const glm::dvec2 centre(0, -0.42);
            const double radius = 0.55, reach = glm::radians(62.0);
            const glm::dvec2 q = p - centre;
            const double turn = std::atan2(q.x, q.y);
            const glm::dvec2 end(radius * std::sin(reach) * (turn < 0 ? -1 : 1), radius * std::cos(reach));
            const double far = std::abs(turn) <= reach ? std::abs(glm::length(q) - radius) : glm::length(q - end);
            return far < 0.12 ? kPupil : kTeal;
        }
        case kStarEyes: {  // a yellow five-pointed star edged dark, with a highlight
            if (within({0.2, 0.28, 1}, 6)) return kWhite;
            bool inside = false;
            double edge = 1e9;
            for (int k = 0; k < 10; ++k) {
                const auto corner = [](int i) {
                    const double a = glm::radians(90.0 + 36.0 * i), r = i % 2 ? 0.27 : 0.64;
                    return glm::dvec2(r * std::cos(a), r * std::sin(a));
                };
                const glm::dvec2 a = corner(k), b = corner(k + 1);
                edge = std::min(edge, ToSegment(p, a, b));
                if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
            }
            return edge < 0.05 ? kPupil : inside ? kYellow : kWhite;
        }
    }
    return kWhite;
}

// A shape's picture, smoothed by 4 × 4 samples a pixel.
Picture EyePicture(EyeShape shape) {
    constexpr int size = 64, samples = 4;
    Picture picture{size, size, {}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            dvec3 sum(0);
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const glm::dvec2 p(2 * (x + (sx + 0.5) / samples) / size - 1, 1 - 2 * (y + (sy + 0.5) / samples) / size);
                    const auto& c = kSwatchColours[static_cast<std::size_t>(EyeSwatch(shape, p))];
                    sum += dvec3(c[0], c[1], c[2]);
                }
            sum /= samples * samples;
            for (int c = 0; c < 3; ++c) picture.rgb.push_back(static_cast<unsigned char>(std::lround(sum[c])));
        }
    return picture;
}

// An upper lid over the eye at `centre`: a shell round the eyeball, open (turned up and back).
Painted Lid(const dvec3& centre) {
    // Thick enough to stand clear of the head where it sinks into it above the eye, so that its
    // outline there runs on unbroken instead of breaking into dark specks against the head.
    constexpr double outer = kEyeRadius + 0.011, inner = kEyeRadius + 0.002, reach = 97;
    constexpr int steps = 10;
    // The rim's edge is a crease: the outer shell runs on to it with its normals turned outwards,
    // and the inner face starts there on vertices of its own, its normals along the lid. Rounded
    // in one pixel's width, the normals there swept through every direction between, the narrow
    // highlight's among them, which then fired along the rim in broken cyan dashes.
    const double edge = glm::radians(reach + 2.0), middle = (outer + inner) / 2;
    const ProfilePoint rim{middle * std::sin(edge), middle * std::cos(edge), std::sin(edge), std::cos(edge)};
    std::vector<ProfilePoint> over, under{{rim.radius, rim.height, std::cos(edge), -std::sin(edge)}};
    for (int i = 0; i <= steps; ++i) {
        const double a = glm::radians(reach * i / steps);
        over.push_back({outer * std::sin(a), outer * std::cos(a), std::sin(a), std::cos(a)});
        const double b = glm::radians(reach * (steps - i) / steps);
        under.push_back({inner * std::sin(b), inner * std::cos(b), -std::sin(b), -std::cos(b)});
    }
    over.push_back(rim);
    Surface lid = Revolve(over, 32);
    lid.Append(Revolve(under, 32));
    Transform(lid, TurnX(-kLidOpenDegrees), centre);
    return PaintSurface(lid, kTeal, {});
}

// The triangles of `surface` whose centres `keep` holds for, with only the vertices they use.
Painted Triangles(const Painted& surface, const std::function<bool(const dvec3&)>& keep) {
    Painted kept;
    std::vector<std::uint32_t> index(surface.vertices.size(), std::numeric_limits<std::uint32_t>::max());
    for (const Triangle& t : surface.triangles) {
        const auto& v = surface.vertices;
        if (!keep((v[t[0]].position + v[t[1]].position + v[t[2]].position) / 3.0)) continue;
        Triangle& copy = kept.triangles.emplace_back();
        for (int c = 0; c < 3; ++c) {
            std::uint32_t& i = index[t[c]];
            if (i == std::numeric_limits<std::uint32_t>::max()) {
                i = static_cast<std::uint32_t>(kept.vertices.size());
                kept.vertices.push_back(v[t[c]]);
            }
            copy[c] = i;
        }
    }
    return kept;
}

struct Part {
    Painted surface;
    std::vector<std::array<std::uint16_t, 4>> joints;
    std::vector<std::array<float, 4>> weights;
    std::vector<std::vector<dvec3>> targets{kMorphNames.size()};
};

void AppendPart(Part& all, const Part& part) {
    all.surface.Append(part.surface);
    all.joints.insert(all.joints.end(), part.joints.begin(), part.joints.end());
    all.weights.insert(all.weights.end(), part.weights.begin(), part.weights.end());
    for (std::size_t t = 0; t < all.targets.size(); ++t)
        all.targets[t].insert(all.targets[t].end(), part.targets[t].begin(), part.targets[t].end());
}

// A part moved wholly by one joint and untouched by the morphs.
Part RigidPart(Painted surface, int joint) {
    Part part;
    part.surface = std::move(surface);
    const std::size_t n = part.surface.vertices.size();
    part.joints.assign(n, {static_cast<std::uint16_t>(joint), 0, 0, 0});
    part.weights.assign(n, {1, 0, 0, 0});
    for (auto& target : part.targets) target.assign(n, dvec3(0));
    return part;
}

Part Body() {
    const std::vector<Shape> shapes = Shapes();
    const Field field = [&shapes](const dvec3& p) { return BodyField(shapes, p); };
    Surface surface = MeshField(field, {-0.42, -0.03, -0.27}, {0.42, 1.03, 0.30}, kCell);
    RefineCurves(surface, field, kRefineDegrees);
    Part part;
    part.surface = PaintSurface(surface, kTeal, BodyPaints());
    for (const PaintedVertex& v : part.surface.vertices) {
        part.joints.emplace_back();
        part.weights.emplace_back();
        Weigh(shapes, v.position, part.joints.back(), part.weights.back());
        for (std::size_t t = 0; t < part.targets.size(); ++t)
            part.targets[t].push_back(MorphOffset(static_cast<int>(t), v.position));
    }
    return part;
}

}  // namespace

glm::dquat Turn(const dvec3& degrees) {
    const dvec3 r = glm::radians(degrees);
    return glm::angleAxis(r.x, dvec3(1, 0, 0)) * glm::angleAxis(r.y, dvec3(0, 1, 0)) *
           glm::angleAxis(r.z, dvec3(0, 0, 1));
}

std::array<glm::dmat4, kJointCount> JointSpaces(const Rig& rig) {
    std::array<glm::dmat4, kJointCount> spaces;
    for (std::size_t j = 0; j < kBones.size(); ++j) {
        const Bone& bone = kBones[j];
        const dvec3 from = bone.parent < 0 ? -rig.lift : kBones[static_cast<std::size_t>(bone.parent)].rest;
        const glm::dmat4 local = glm::translate(glm::dmat4(1), bone.rest - from) * glm::mat4_cast(Turn(rig.turn[j]));
        spaces[j] = bone.parent < 0 ? local : spaces[static_cast<std::size_t>(bone.parent)] * local;
    }
    // Points are given where they are at rest, not relative to their joint.
    for (std::size_t j = 0; j < kBones.size(); ++j)
        spaces[j] = spaces[j] * glm::translate(glm::dmat4(1), -kBones[j].rest);
    return spaces;
}

void MakeCharacter(const std::vector<ClipUse>& clips, const std::filesystem::path& file) {
    const auto& known = CharacterClips();
    std::vector<const CharacterClip*> made;
    for (const ClipUse& use : clips) {
        const auto clip =
            std::find_if(known.begin(), known.end(), [&](const CharacterClip& c) { return c.name == use.name; });
        if (clip == known.end()) throw use.Missing("the character");
        // To the microsecond, so that a dance keeps to its music: a sample off a round drifts 30 ms an hour.
        if (clip->length && std::abs(use.length - *clip->length) > 1e-6) throw use.WrongLength(*clip->length);
        made.push_back(&*clip);
    }

    GltfFile gltf("Tuvik");
    std::vector<int> nodes;
    std::vector<dvec3> rests;
    for (const Bone& bone : kBones) {
        const dvec3 parentRest = bone.parent < 0 ? dvec3(0) : kBones[static_cast<std::size_t>(bone.parent)].rest;
        nodes.push_back(gltf.AddNode(bone.name,
                                     bone.parent < 0 ? gltf.root() : nodes[static_cast<std::size_t>(bone.parent)],
                                     bone.rest - parentRest));
        rests.push_back(bone.rest);
    }
    Part all = Body(), eyes, sunk;
    std::vector<std::array<float, 2>> eyeUvs;
    for (int side = 0; side < 2; ++side) {
        const dvec3 centre = kBones[static_cast<std::size_t>(kLidL + side)].rest;
        EyeBall eye = Eye(centre);
        AppendPart(eyes, RigidPart(std::move(eye.surface), kHead));
        eyeUvs.insert(eyeUvs.end(), eye.uvs.begin(), eye.uvs.end());
        // Towards the nose the lid sinks into the head, whose depth there changes so slowly beside it
        // that the lid's outline thins under a pixel and breaks into dots: that end goes without.
        const auto sinks = [&](const dvec3& p) { return std::abs(p.x) < std::abs(centre.x) - kLidSunkInset; };
        const Painted lid = Lid(centre);
        AppendPart(all, RigidPart(Triangles(lid, [&](const dvec3& p) { return !sinks(p); }), kLidL + side));
        AppendPart(sunk, RigidPart(Triangles(lid, sinks), kLidL + side));
    }
    const int outlined = gltf.AddMaterial("Tuvik"), bare = gltf.AddMaterial("Tuvik sunk lids", false);
    std::vector<int> eyePictures;
    for (std::size_t shape = 0; shape < kEyeShapes.size(); ++shape)
        eyePictures.push_back(gltf.AddPicture(EyePicture(static_cast<EyeShape>(shape))));
    const int eyeMaterial = gltf.AddMaterial("Tuvik eyes", true, eyePictures[kRoundEyes]);
    for (std::size_t shape = 0; shape < kEyeShapes.size(); ++shape)
        gltf.AddMaterial("Tuvik eyes: " + kEyeShapes[shape], true, eyePictures[shape]);
    const MeshData mesh{"Tuvik",
                        {{outlined, &all.surface, all.joints, all.weights, all.targets},
                         {eyeMaterial, &eyes.surface, eyes.joints, eyes.weights, eyes.targets, eyeUvs},
                         {bare, &sunk.surface, sunk.joints, sunk.weights, sunk.targets}},
                        std::vector<std::string>(kMorphNames.begin(), kMorphNames.end())};
    gltf.Attach(gltf.AddNode("Body", gltf.root()), gltf.AddMesh(mesh), gltf.AddSkin("Tuvik", nodes, rests));
    // Out of the skin and with nothing under them, their scales move no vertex.
    const int faceDrive = gltf.AddNode(kFaceDrive, gltf.root(), dvec3(0), dvec3(0)),
              eyeDrive = gltf.AddNode(kEyeDrive, gltf.root(), dvec3(0), dvec3(0));

    for (std::size_t c = 0; c < clips.size(); ++c) {
        const CharacterClip* clip = made[c];
        ClipTargets targets;
        for (int j = 0; j < kJointCount; ++j)
            if ((j == kLidL || j == kLidR) == clip->lids) targets.rotated.push_back(nodes[static_cast<std::size_t>(j)]);
        if (!clip->lids) {
            targets.translated = {nodes[kHips]};
            targets.scaled = {faceDrive};
            targets.switched = {eyeDrive};
        }
        AddClip(gltf, clips[c], targets, [&](double time, double length) {
            const Rig rig = clip->pose(time, length);
            Pose pose;
            for (int j = 0; j < kJointCount; ++j)
                if ((j == kLidL || j == kLidR) == clip->lids)
                    pose.rotations.push_back(Turn(rig.turn[static_cast<std::size_t>(j)]));
            pose.translations = {kBones[kHips].rest + rig.lift};
            pose.scales = {{rig.morphs[0], rig.morphs[1], rig.morphs[2]}};
            pose.switches = {{static_cast<double>(rig.eyes), 0, 0}};
            return pose;
        });
    }
    gltf.Write(file);
}

}  // namespace tuvik::model
