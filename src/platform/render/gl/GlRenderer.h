#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/render/Overlay.h"

namespace tuvik {

class Engine;
struct Frame;
struct Mesh;
struct Texture;

// How the scene's edges are smoothed: the whole filter, or its short taps alone (a little less
// smoothing along long, nearly level edges), which keeps a software rasteriser within its frame.
enum class EdgeSmoothing { Full, ShortTaps };

// The smoothing for a renderer, by its GL_RENDERER name: short taps on Mesa's software rasterisers
// (llvmpipe, softpipe, swrast, the old "Software Rasterizer"), the whole filter on a GPU.
EdgeSmoothing SmoothingFor(std::string_view renderer);

// Draws the engine's scenes with OpenGL ES 3.0 into the current context: a cartoon look (banded
// light with a rim, and an outline from the back faces pushed out along the normals), its edges
// smoothed, then the overlay quads. GPU copies of meshes and textures are made on first use and dropped once
// their source is gone.
class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Renders one frame at that size (pixels) into the default framebuffer; the overlay's quads are
    // in the units of a screen of `overlaySpace`, stretched over the frame when it has another size.
    void Draw(Engine& engine, glm::ivec2 size, glm::vec2 overlaySpace, const std::vector<OverlayQuad>& overlay);
    // The default framebuffer, as drawn (before it is presented).
    Frame ReadFrame() const;
    // Chosen from the context's renderer at first.
    EdgeSmoothing edgeSmoothing() const { return smoothing_; }
    void SetEdgeSmoothing(EdgeSmoothing smoothing);

private:
    struct GpuMesh;
    struct GpuTexture;
    struct Targets;
    struct LastFrame;
    // What the scene pass left in its frame: the background, and the pixels its meshes may cover
    // (GL's, rows bottom to top; max exclusive), outside which there is the background alone.
    struct SceneDrawn {
        glm::vec4 background{0.0f};
        glm::ivec2 min{0}, max{0};
    };

    GpuMesh& MeshFor(const std::shared_ptr<const Mesh>& mesh);
    unsigned TextureFor(const std::shared_ptr<const Texture>& texture);
    void Sweep();
    SceneDrawn DrawScene(Engine& engine, glm::ivec2 size);
    void DrawOverlay(glm::vec2 space, const std::vector<OverlayQuad>& overlay);

    unsigned meshProgram_ = 0;
    unsigned smoothProgram_ = 0;
    EdgeSmoothing smoothing_ = EdgeSmoothing::Full;
    unsigned overlayProgram_ = 0;
    unsigned white_ = 0;
    unsigned quadVao_ = 0;
    unsigned quadVbo_ = 0;
    std::unique_ptr<Targets> targets_;
    std::unique_ptr<LastFrame> lastFrame_;
    std::map<const Mesh*, std::unique_ptr<GpuMesh>> meshes_;
    std::map<const Texture*, std::unique_ptr<GpuTexture>> textures_;
    // A deformed mesh's vertices, kept from frame to frame: a frame maps and frees none of their
    // hundreds of kilobytes.
    std::vector<glm::vec3> deformedPositions_, deformedNormals_;
};

}  // namespace tuvik
