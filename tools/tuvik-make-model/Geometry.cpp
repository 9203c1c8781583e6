/*
 * Builds triangle meshes from shapes and colours them by swatch. MeshField turns a signed-distance
 * field into a Surface and RefineCurves splits its strongly curved edges against the same field,
 * while Revolve and PoleDome build surfaces straight from a profile. Surfaces can be appended and
 * transformed, and PaintSurface then cuts one along the borders of its paints and returns a
 * Painted mesh with one swatch per vertex. Normals steer much of this: winding is derived from
 * them and RefineCurves picks edges by them, so they have to be right before those steps run.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace tuvik::model {

double Ellipsoid(const dvec3& p, const dvec3& centre, const dvec3& radii) {
    // The usual bound: exact on the surface, close to the distance near it.
    const dvec3 q = p - centre;
    // k0 is 1 on the surface and below 1 inside, which gives the result its sign. For a sphere of
    // radius 2 and a point 3 from its centre, k0 = 1.5 and k1 = 0.75, so the result is 1.5 * 0.5 /
    // 0.75 = 1.
    const double k0 = glm::length(q / radii), k1 = glm::length(q / (radii * radii));
    // At the centre the quotient would be 0 / 0; the nearest surface point there lies one smallest
    // radius away.
    if (k1 < 1e-12) return -std::min({radii.x, radii.y, radii.z});
    return k0 * (k0 - 1) / k1;
}

double Capsule(const dvec3& p, const dvec3& a, const dvec3& b, double ra, double rb) {
    const dvec3 pa = p - a, ba = b - a;
    // h is the place along the axis nearest to p, clamped so that the ends are round. a and b must
    // differ, since the squared length of the axis is the divisor. With a at the origin, b = (0,
    // 0, 4), radii 1 and 2 and p = (3, 0, 2), h is 0.5 and the result 3 - 1.5 = 1.5.
    const double h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0, 1.0);
    return glm::length(pa - ba * h) - (ra + (rb - ra) * h);
}

double RoundBox(const dvec3& p, const dvec3& centre, const dvec3& half, double rounding) {
    // The box is shrunk by the rounding, and the distance to it lowered by the same amount, which
    // grows it back with round edges. In the sum, the first term counts outside the shrunken box
    // and the second, the depth below the nearest face, inside. `rounding` should not exceed the
    // smallest half size.
    const dvec3 q = glm::abs(p - centre) - (half - rounding);
    return glm::length(glm::max(q, 0.0)) + std::min(std::max({q.x, q.y, q.z}), 0.0) - rounding;
}

Field EllipsoidAt(const dvec3& centre, const dvec3& radii) {
    // Captured by value, so the field outlives the arguments it was made from.
    return [=](const dvec3& p) { return Ellipsoid(p, centre, radii); };
}

Field CapsuleBetween(const dvec3& a, const dvec3& b, double ra, double rb) {
    return [=](const dvec3& p) { return Capsule(p, a, b, ra, rb); };
}

Field RoundBoxAt(const dvec3& centre, const dvec3& half, double rounding) {
    return [=](const dvec3& p) { return RoundBox(p, centre, half, rounding); };
}

// Differs from the plain minimum only where a and b are closer than k, and most where they are
// equal, by k / 4: a = b = 1 with k = 0.4 gives 0.9. k is a divisor and must be above zero.
double SmoothMin(double a, double b, double k) {
    const double h = std::max(k - std::abs(a - b), 0.0) / k;
    return std::min(a, b) - h * h * k * 0.25;
}

// Negation swaps minimum and maximum, so the fillet here raises the result by up to k / 4.
double SmoothMax(double a, double b, double k) { return -SmoothMin(-a, -b, k); }

namespace {

// Central differences, at six evaluations of the field. The result is not normalised: callers
// divide by its squared length to correct fields that are not true distances.
dvec3 Gradient(const Field& field, const dvec3& p) {
    constexpr double e = 1e-5;
    return dvec3(field(p + dvec3(e, 0, 0)) - field(p - dvec3(e, 0, 0)),
                 field(p + dvec3(0, e, 0)) - field(p - dvec3(0, e, 0)),
                 field(p + dvec3(0, 0, e)) - field(p - dvec3(0, 0, e))) /
           (2 * e);
}

// Winds every triangle counter-clockwise about the normals of its corners.
void OrientOutward(Surface& surface) {
    for (Triangle& t : surface.triangles) {
        const dvec3 face = glm::cross(surface.positions[t[1]] - surface.positions[t[0]],
                                      surface.positions[t[2]] - surface.positions[t[0]]);
        // The sum needs no normalising, since only the sign of the dot product is used.
        const dvec3 normal = surface.normals[t[0]] + surface.normals[t[1]] + surface.normals[t[2]];
        if (glm::dot(face, normal) < 0) std::swap(t[1], t[2]);
    }
}

// The corners must follow each other round the quad. It is cut along its shorter diagonal, which
// avoids slivers; which way it winds does not matter here, because callers run OrientOutward at
// the end.
void AddQuad(Surface& surface, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    const auto& p = surface.positions;
    if (glm::length(p[a] - p[c]) <= glm::length(p[b] - p[d])) {
        surface.triangles.push_back({a, b, c});
        surface.triangles.push_back({a, c, d});
    } else {
        surface.triangles.push_back({a, b, d});
        surface.triangles.push_back({b, c, d});
    }
}

}  // namespace

// Works in three passes: sample the field at the grid points, place a vertex in each cell whose
// corners differ in sign, then lay a quad across each inner grid edge whose ends differ, joining
// the vertices of the four cells round it.
Surface MeshField(const Field& sdf, const dvec3& lo, const dvec3& hi, double cell) {
    // These count grid points, one more than cells. The last point may lie beyond `hi`: a width of
    // 1 with cells of 0.3 gives 4 cells and 5 points, reaching 1.2.
    const int nx = static_cast<int>(std::ceil((hi.x - lo.x) / cell)) + 1;
    const int ny = static_cast<int>(std::ceil((hi.y - lo.y) / cell)) + 1;
    const int nz = static_cast<int>(std::ceil((hi.z - lo.z) / cell)) + 1;
    const auto corner = [&](int i, int j, int k) { return lo + dvec3(i, j, k) * cell; };
    const auto at = [&](int i, int j, int k) {
        // x runs fastest, then y, then z. The same index serves a grid point and the cell it is
        // the lowest corner of, so `value` and `vertexOf` have the same size.
        return (static_cast<std::size_t>(k) * ny + static_cast<std::size_t>(j)) * nx + static_cast<std::size_t>(i);
    };
    std::vector<double> value(static_cast<std::size_t>(nx) * ny * nz);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) value[at(i, j, k)] = sdf(corner(i, j, k));

    Surface surface;
    // The vertex of cell (i, j, k), whose lowest corner is grid point (i, j, k).
    std::vector<std::int32_t> vertexOf(value.size(), -1);
    // Bits 0, 1 and 2 of a corner's number are its x, y and z steps, as decoded in the loop below.
    // Each pair differs in one bit: four edges along x, four along y, four along z.
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int k = 0; k + 1 < nz; ++k)
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                double v[8];
                dvec3 p[8];
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    const int ci = i + (c & 1), cj = j + ((c >> 1) & 1), ck = k + ((c >> 2) & 1);
                    v[c] = value[at(ci, cj, ck)];
                    p[c] = corner(ci, cj, ck);
                    inside += v[c] < 0;
                }
                if (inside == 0 || inside == 8) continue;
                dvec3 sum(0);
                int crossings = 0;
                for (const auto& e : kEdges) {
                    if ((v[e[0]] < 0) == (v[e[1]] < 0)) continue;
                    // The crossing by linear interpolation: values -1 and 3 put it a quarter of
                    // the way from the first corner. One value is negative and the other is not,
                    // so the divisor cannot be zero.
                    sum += p[e[0]] + (p[e[1]] - p[e[0]]) * (v[e[0]] / (v[e[0]] - v[e[1]]));
                    ++crossings;
                }
                dvec3 q = sum / static_cast<double>(crossings);
                for (int step = 0; step < 4; ++step) {
                    const dvec3 g = Gradient(sdf, q);
                    // A Newton step along the gradient: a value of 0.2 where the gradient's length
                    // is 2 moves q by 0.1. The clamp keeps the vertex in its own cell, so
                    // neighbouring quads keep their arrangement, and the floor guards against
                    // dividing by a vanishing gradient.
                    q = glm::clamp(q - g * (sdf(q) / std::max(glm::dot(g, g), 1e-12)), p[0], p[7]);
                }
                vertexOf[at(i, j, k)] = static_cast<std::int32_t>(surface.positions.size());
                surface.positions.push_back(q);
                surface.normals.push_back(glm::normalize(Gradient(sdf, q)));
            }

    // Only asked for cells round a crossed edge. Such a cell has both ends of the edge among its
    // corners, so it got a vertex above and the -1 is never cast.
    const auto cellVertex = [&](int i, int j, int k) { return static_cast<std::uint32_t>(vertexOf[at(i, j, k)]); };
    // Starting at 1 keeps the i - 1, j - 1 and k - 1 below in range. Crossings on edges that start
    // at index 0 get no quad, so the shape needs more than a cell of room at the low sides of the
    // box, and the outermost points at the high sides outside it, for the mesh to close.
    for (int k = 1; k + 1 < nz; ++k)
        for (int j = 1; j + 1 < ny; ++j)
            for (int i = 1; i + 1 < nx; ++i) {
                const bool in = value[at(i, j, k)] < 0;
                if (in != (value[at(i + 1, j, k)] < 0))
                    AddQuad(surface, cellVertex(i, j - 1, k - 1), cellVertex(i, j, k - 1), cellVertex(i, j, k),
                            cellVertex(i, j - 1, k));
                if (in != (value[at(i, j + 1, k)] < 0))
                    AddQuad(surface, cellVertex(i - 1, j, k - 1), cellVertex(i, j, k - 1), cellVertex(i, j, k),
                            cellVertex(i - 1, j, k));
                if (in != (value[at(i, j, k + 1)] < 0))
                    AddQuad(surface, cellVertex(i - 1, j - 1, k), cellVertex(i, j - 1, k), cellVertex(i, j, k),
                            cellVertex(i - 1, j, k));
            }
    OrientOutward(surface);
    return surface;
}

void RefineCurves(Surface& surface, const Field& sdf, double degrees) {
    // The cosine falls as the angle grows, so a dot product below the limit means a wider angle.
    // This relies on unit normals.
    const double limit = std::cos(glm::radians(degrees));
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
    // The middle of the edge a-b, made once for both triangles on it; none when the edge is flat enough.
    const auto middle = [&](std::uint32_t a, std::uint32_t b) -> std::optional<std::uint32_t> {
        if (glm::dot(surface.normals[a], surface.normals[b]) >= limit) return std::nullopt;
        // The ordered pair makes a-b and b-a one key. The index stored is the one the new vertex
        // gets, as it is pushed just below before anything else is.
        const auto [it, added] =
            middles.try_emplace(std::minmax(a, b), static_cast<std::uint32_t>(surface.positions.size()));
        if (added) {
            dvec3 q = (surface.positions[a] + surface.positions[b]) / 2.0;
            for (int step = 0; step < 4; ++step) {
                const dvec3 g = Gradient(sdf, q);
                q -= g * (sdf(q) / std::max(glm::dot(g, g), 1e-12));
            }
            surface.positions.push_back(q);
            surface.normals.push_back(glm::normalize(Gradient(sdf, q)));
        }
        return it->second;
    };
    // The new triangles go to a list of their own, because the loop is still walking the old one;
    // `middle` adds only positions and normals. Each triangle is split once, and its pieces are
    // not tested again.
    std::vector<Triangle> refined;
    for (const Triangle& t : surface.triangles) {
        std::array<std::optional<std::uint32_t>, 3> m;  // m[c]: the middle of the edge from corner c
        int split = 0;
        for (int c = 0; c < 3; ++c) split += (m[c] = middle(t[c], t[(c + 1) % 3])).has_value();
        if (split == 0) {
            refined.push_back(t);
            continue;
        }
        // Turned so that corner 0 starts a split edge and, for two, corner 2 starts the whole one.
        int r = 0;
        while (!m[r] || (split == 2 && m[(r + 2) % 3])) ++r;
        // Turning the corners cyclically keeps the winding. If edges 1 and 2 are split and edge 0
        // is whole, r stops at 1: v(0) is t[1], and v(2) is t[0], where the whole edge starts.
        const auto v = [&](int c) { return t[(r + c) % 3]; };
        const auto mid = [&](int c) { return *m[(r + c) % 3]; };
        if (split == 1) {
            refined.push_back({v(0), mid(0), v(2)});
            refined.push_back({mid(0), v(1), v(2)});
        } else if (split == 2) {
            refined.push_back({mid(0), v(1), mid(1)});
            refined.push_back({v(0), mid(0), mid(1)});
            refined.push_back({v(0), mid(1), v(2)});
        } else {
            refined.push_back({v(0), mid(0), mid(2)});
            refined.push_back({mid(0), v(1), mid(1)});
            refined.push_back({mid(2), mid(1), v(2)});
            refined.push_back({mid(0), mid(1), mid(2)});
        }
    }
    surface.triangles = std::move(refined);
}

Surface Revolve(const std::vector<ProfilePoint>& profile, int sectors) {
    Surface surface;
    std::vector<std::uint32_t> ringStart;
    std::vector<bool> single;
    for (const ProfilePoint& point : profile) {
        ringStart.push_back(static_cast<std::uint32_t>(surface.positions.size()));
        // A point on the axis gets one vertex instead of a ring of coinciding ones, and fans of
        // triangles instead of quads.
        single.push_back(point.radius < 1e-9);
        const int count = single.back() ? 1 : sectors;
        for (int s = 0; s < count; ++s) {
            const double a = 2 * std::numbers::pi * s / sectors, c = std::cos(a), n = std::sin(a);
            surface.positions.emplace_back(point.radius * c, point.radius * n, point.height);
            surface.normals.push_back(
                glm::normalize(dvec3(point.normalRadius * c, point.normalRadius * n, point.normalHeight)));
        }
    }
    const auto vertex = [&](std::size_t ring, int s) {
        // The remainder closes the ring: for the last sector, s + 1 equals `sectors` and leads
        // back to the first vertex.
        return single[ring] ? ringStart[ring] : ringStart[ring] + static_cast<std::uint32_t>(s % sectors);
    };
    for (std::size_t r = 0; r + 1 < profile.size(); ++r)
        for (int s = 0; s < sectors; ++s) {
            const std::uint32_t a = vertex(r, s), b = vertex(r, s + 1), c = vertex(r + 1, s + 1), d = vertex(r + 1, s);
            if (single[r] && single[r + 1]) continue;
            if (single[r])
                surface.triangles.push_back({a, c, d});
            else if (single[r + 1])
                surface.triangles.push_back({a, b, c});
            else
                AddQuad(surface, a, b, c, d);
        }
    // The triangles above follow the order of the profile, which may run either way, so the
    // winding is settled here from the normals.
    OrientOutward(surface);
    return surface;
}

Surface PoleDome(double radius, double reach, int rings, int sectors) {
    std::vector<ProfilePoint> profile;
    const double rim = glm::radians(reach);
    for (int r = 0; r <= rings; ++r) {
        // The power crowds the rings: with 4 rings and a reach of 40 degrees, ring 1 lies at 40 *
        // 0.125 = 5 degrees, where even spacing would put it at 10. Ring 0 is the pole itself, a
        // single vertex.
        const double polar = rim * std::pow(static_cast<double>(r) / rings, 1.5);
        profile.push_back({radius * std::sin(polar), radius * std::cos(polar), std::sin(polar), std::cos(polar)});
    }
    Surface dome = Revolve(profile, sectors);
    // The back on its own vertices, its rim's normals turned in a little: pushed out along them it
    // stays behind the cap, whichever way the eye is seen.
    const Surface back =
        Revolve({{radius * std::sin(rim), radius * std::cos(rim), -0.3, -1}, {0, radius * std::cos(rim), 0, -1}}, sectors);
    dome.Append(back);
    return dome;
}

void Surface::Append(const Surface& other) {
    // Taken before the vertices are added: the other surface's indices count from 0 and have to be
    // shifted past those already here.
    const auto base = static_cast<std::uint32_t>(positions.size());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    for (const Triangle& t : other.triangles) triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
}

// Normals are multiplied by the same matrix and not normalised again, so it must be a pure
// rotation, without scale.
void Transform(Surface& surface, const glm::dmat3& rotation, const dvec3& offset) {
    for (dvec3& p : surface.positions) p = rotation * p + offset;
    for (dvec3& n : surface.normals) n = rotation * n;
}

void Painted::Append(const Painted& other) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (const Triangle& t : other.triangles) triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
}

namespace {

struct Corner {
    dvec3 position, normal;
};
// Holds its corners by value rather than by index, so that cutting can make new ones freely;
// PaintSurface merges equal ones at the end.
struct PaintedTriangle {
    std::array<Corner, 3> corners;
    int swatch;
};

bool Before(const dvec3& a, const dvec3& b) { return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z; }

// Where the border crosses the edge, computed from the edge's ends in one order whichever
// triangle asks, so neighbours get the very same point and share it.
Corner Crossing(Corner a, double fa, Corner b, double fb) {
    // Interpolating from the other end can differ in the last bits, which would be enough to keep
    // the two points from being merged.
    if (Before(b.position, a.position)) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    // Callers pass ends on opposite sides of the border, so the divisor is not zero: -1 and 3 give
    // 0.25.
    const double t = fa / (fa - fb);
    return {a.position + (b.position - a.position) * t, glm::normalize(a.normal + (b.normal - a.normal) * t)};
}

// A triangle cut by a straight line leaves convex pieces, so a fan from the first corner covers
// each one and keeps its winding. Four corners give two triangles.
void AddFan(std::vector<PaintedTriangle>& out, const std::vector<Corner>& polygon, int swatch) {
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
        out.push_back({{polygon[0], polygon[i], polygon[i + 1]}, swatch});
}

}  // namespace

Painted PaintSurface(const Surface& surface, int swatch, const std::vector<Paint>& paints) {
    std::vector<PaintedTriangle> triangles;
    for (const Triangle& t : surface.triangles) {
        PaintedTriangle painted{{}, swatch};
        for (int c = 0; c < 3; ++c) painted.corners[c] = {surface.positions[t[c]], surface.normals[t[c]]};
        triangles.push_back(painted);
    }
    for (const Paint& paint : paints) {
        std::vector<PaintedTriangle> next;
        next.reserve(triangles.size());
        for (const PaintedTriangle& t : triangles) {
            double f[3];
            int inside = 0;
            // A value of exactly 0 counts as outside, here and in the cuts below.
            for (int c = 0; c < 3; ++c) inside += (f[c] = paint.inside(t.corners[c].position)) < 0;
            if (inside == 0 || inside == 3) {
                next.push_back({t.corners, inside == 3 ? paint.swatch : t.swatch});
                continue;
            }
            // Going round the triangle, each corner joins its own side and each crossing joins
            // both. Values -1, 1, 1 give `in` corner 0 and two crossings, one triangle, and `out`
            // two crossings and corners 1 and 2, two triangles.
            std::vector<Corner> in, out;
            for (int c = 0; c < 3; ++c) {
                const int d = (c + 1) % 3;
                (f[c] < 0 ? in : out).push_back(t.corners[c]);
                if ((f[c] < 0) != (f[d] < 0)) {
                    const Corner x = Crossing(t.corners[c], f[c], t.corners[d], f[d]);
                    in.push_back(x);
                    out.push_back(x);
                }
            }
            AddFan(next, in, paint.swatch);
            AddFan(next, out, t.swatch);
        }
        // The next paint works on the pieces of this one, which is how later paints cover earlier
        // ones.
        triangles = std::move(next);
    }

    Painted painted;
    // Vertices are merged only when position, normal and swatch are equal bit for bit or as equal
    // doubles. With the swatch in the key, a border gets one vertex for each side.
    std::map<std::array<double, 7>, std::uint32_t> index;
    for (const PaintedTriangle& t : triangles) {
        Triangle out;
        for (int c = 0; c < 3; ++c) {
            const Corner& corner = t.corners[c];
            const std::array<double, 7> key{corner.position.x,
                                            corner.position.y,
                                            corner.position.z,
                                            corner.normal.x,
                                            corner.normal.y,
                                            corner.normal.z,
                                            static_cast<double>(t.swatch)};
            const auto [it, added] = index.try_emplace(key, static_cast<std::uint32_t>(painted.vertices.size()));
            if (added) painted.vertices.push_back({corner.position, corner.normal, t.swatch});
            out[c] = it->second;
        }
        // A border running through a corner can leave a piece with two corners merged into one; it
        // has no area and is dropped.
        if (out[0] != out[1] && out[1] != out[2] && out[0] != out[2]) painted.triangles.push_back(out);
    }
    return painted;
}

}  // namespace tuvik::model
