#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <vector>

namespace tuvik::model {

using glm::dvec3;

// A scalar field over space; as a shape, its signed distance (negative inside).
using Field = std::function<double(const dvec3&)>;

double Ellipsoid(const dvec3& p, const dvec3& centre, const dvec3& radii);
// A capsule whose radius goes from ra at a to rb at b.
double Capsule(const dvec3& p, const dvec3& a, const dvec3& b, double ra, double rb);
double RoundBox(const dvec3& p, const dvec3& centre, const dvec3& half, double rounding);
// The same shapes as fields.
Field EllipsoidAt(const dvec3& centre, const dvec3& radii);
Field CapsuleBetween(const dvec3& a, const dvec3& b, double ra, double rb);
Field RoundBoxAt(const dvec3& centre, const dvec3& half, double rounding);
// Union and intersection with a fillet about k wide, so joined shapes read as one smooth body.
double SmoothMin(double a, double b, double k);
double SmoothMax(double a, double b, double k);

using Triangle = std::array<std::uint32_t, 3>;

// An indexed triangle mesh, wound counter-clockwise seen from outside.
struct Surface {
    std::vector<dvec3> positions, normals;
    std::vector<Triangle> triangles;
    void Append(const Surface& other);
};

// The surface of a signed-distance shape inside the box [lo, hi], by surface nets on a grid of
// `cell`: one vertex a crossed cell, pulled onto the surface, its normal the field's gradient.
Surface MeshField(const Field& sdf, const dvec3& lo, const dvec3& hi, double cell);

// Splits every edge whose ends' normals differ by more than `degrees` at its middle, pulled onto the
// surface of `sdf` with the field's gradient as its normal, and the triangles along them to match
// (no crack between a split triangle and a whole one). Tight curves (arms, hands, creases) get a
// mesh fine enough for smooth shading where the grid alone is too coarse; broad parts keep the
// grid's triangles.
void RefineCurves(Surface& surface, const Field& sdf, double degrees);

// A point of a profile to turn about the z axis: distance from the axis, height, and the
// profile's outward normal in the same two coordinates.
struct ProfilePoint {
    double radius, height, normalRadius, normalHeight;
};
// The profile turned about the z axis in `sectors` steps; points on the axis become one vertex.
Surface Revolve(const std::vector<ProfilePoint>& profile, int sectors);
// A sphere's cap within `reach` degrees of its +z pole, its rings crowding towards the pole where
// eyes need fine detail, closed by a flat back facing -z. Seen within a few degrees of the pole it
// gives the outline (back faces pushed out along their normals) nothing to push out past its rim,
// where a whole sphere's breaks into specks as it sinks into the head at a grazing angle.
Surface PoleDome(double radius, double reach, int rings, int sectors);
void Transform(Surface& surface, const glm::dmat3& rotation, const dvec3& offset);

// A painted region: where `inside` is negative, the surface takes the swatch.
struct Paint {
    int swatch;
    Field inside;
};

struct PaintedVertex {
    dvec3 position, normal;
    int swatch;
};
// A mesh whose every triangle is one swatch: vertices on a border between swatches are doubled.
struct Painted {
    std::vector<PaintedVertex> vertices;
    std::vector<Triangle> triangles;
    void Append(const Painted& other);
};

// Paints `swatch` over the surface, then each paint in order over what came before. Triangles
// that a border crosses are cut along it, so borders are smooth curves rather than stairs.
Painted PaintSurface(const Surface& surface, int swatch, const std::vector<Paint>& paints);

}  // namespace tuvik::model
