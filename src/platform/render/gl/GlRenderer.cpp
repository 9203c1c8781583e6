#include "platform/render/gl/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

namespace tuvik {
namespace {

constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform float uOutline;  // world units per unit of distance from the camera; 0 for the surface
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
    // The outline keeps the same width on screen however far the surface is.
    world.xyz += n * uOutline * length(world.xyz - uCameraPosition);
    vNormal = n;
    vUv = aUv;
    vWorld = world.xyz;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D _BaseMap;
uniform vec4 uColor;
uniform vec3 uLight;  // towards the light
uniform vec3 uCameraPosition;
uniform float uOutline;
out vec4 fragment;
void main() {
    vec4 base = texture(_BaseMap, vUv) * uColor;
    if (uOutline > 0.0) {
        fragment = vec4(base.rgb * 0.32, 1.0);
        return;
    }
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPosition - vWorld);
    float light = dot(n, uLight);
    // Two tones with a soft edge, a narrow highlight and a rim that lifts the silhouette.
    float lit = smoothstep(-0.05, 0.08, light);
    float shade = mix(0.68, 1.0, lit);
    float highlight = smoothstep(0.965, 0.985, dot(reflect(-uLight, n), v)) * 0.22 * lit;
    float rim = smoothstep(0.62, 0.8, 1.0 - max(dot(n, v), 0.0)) * 0.14;
    fragment = vec4(base.rgb * shade + vec3(highlight + rim), base.a);
}
)";

// A full-screen triangle from the vertex number alone.
constexpr const char* kSmoothVertex = R"(#version 300 es
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Edges smoothed along their direction, from the contrast of the pixel's neighbours (the fast
// approximate anti-aliasing of real-time renderers): far cheaper than multisampling on a software
// rasteriser, in time and in memory. The neighbours are whole texels, fetched unfiltered (a
// software rasteriser filters even at a texel's centre); only the taps along an edge are filtered.
// With SHORT_TAPS, an edge takes the blend of the two taps nearest the pixel alone, which the full
// filter falls back on where its far taps cross another edge: a little less smoothing along long,
// nearly level edges, for half the filtered reads. Follows the version line.
constexpr const char* kSmoothFragment = R"(
precision highp float;
uniform sampler2D uFrame;
uniform vec2 uTexel;
out vec4 fragment;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uFrame, 0) - 1;
    vec2 uv = gl_FragCoord.xy * uTexel;
    vec3 nw = texelFetch(uFrame, clamp(p + ivec2(-1, -1), ivec2(0), last), 0).rgb;
    vec3 ne = texelFetch(uFrame, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb;
    vec3 sw = texelFetch(uFrame, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb;
    vec3 se = texelFetch(uFrame, clamp(p + ivec2(1, 1), ivec2(0), last), 0).rgb;
    vec4 m = texelFetch(uFrame, p, 0);
    float lNw = Luma(nw), lNe = Luma(ne), lSw = Luma(sw), lSe = Luma(se), lM = Luma(m.rgb);
    float lMin = min(lM, min(min(lNw, lNe), min(lSw, lSe)));
    float lMax = max(lM, max(max(lNw, lNe), max(lSw, lSe)));
    if (lMax - lMin < max(0.0312, lMax * 0.125)) {
        fragment = m;
        return;
    }
    vec2 dir = vec2(-((lNw + lNe) - (lSw + lSe)), (lNw + lSw) - (lNe + lSe));
    float reduce = max((lNw + lNe + lSw + lSe) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uFrame, uv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uFrame, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
#ifdef SHORT_TAPS
    fragment = vec4(a, m.a);
    return;
#endif
    vec3 b = a * 0.5 + 0.25 * (texture(uFrame, uv - dir * 0.5).rgb + texture(uFrame, uv + dir * 0.5).rgb);
    float lB = Luma(b);
    fragment = vec4((lB < lMin || lB > lMax) ? a : b, m.a);
}
)";

constexpr const char* kOverlayVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;  // pixels, y down
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* kOverlayFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
out vec4 fragment;
void main() { fragment = texture(uTexture, vUv) * uColor; }
)";

GLuint Compile(GLenum type, const char* source, bool& ok) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof text - 1, nullptr, text);
        Log::Error(std::string("Renderer: a shader does not compile: ") + text);
        ok = false;
    }
    return shader;
}

// Zero (after one error line) when the program cannot be built: nothing is drawn with it.
GLuint Program(const char* vertex, const char* fragment) {
    bool ok = true;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, ok), fs = Compile(GL_FRAGMENT_SHADER, fragment, ok);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (!ok || !status) {
        if (ok) {
            char text[1024] = {};
            glGetProgramInfoLog(program, sizeof text - 1, nullptr, text);
            Log::Error(std::string("Renderer: a shader program does not link: ") + text);
        }
        glDeleteProgram(program);
        return 0;
    }
    return program;
}


// The corners' box of a set of points.
struct Box {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};

    static Box Of(const std::vector<glm::vec3>& points) {
        Box box;
        for (const glm::vec3& p : points) box.min = glm::min(box.min, p), box.max = glm::max(box.max, p);
        return box;
    }
};

}  // namespace

EdgeSmoothing SmoothingFor(std::string_view renderer) {
    std::string name(renderer);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(software) != std::string::npos) return EdgeSmoothing::ShortTaps;
    return EdgeSmoothing::Full;
}

struct GlRenderer::GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, positions = 0, normals = 0, uvs = 0, indices = 0;
    GLsizei vertexCount = 0;
    bool deformed = false;  // positions and normals are streamed each frame
    Box bounds;             // of the rest positions

    ~GpuMesh() {
        GLuint buffers[] = {positions, normals, uvs, indices};
        glDeleteBuffers(4, buffers);
        glDeleteVertexArrays(1, &vao);
    }
};

struct GlRenderer::GpuTexture {
    std::weak_ptr<const Texture> source;
    GLuint id = 0;
    std::uint64_t generation = 0;
    ~GpuTexture() { glDeleteTextures(1, &id); }
};

// The scene's frame: a colour texture that the smoothing pass reads, and its depth.
struct GlRenderer::Targets {
    glm::ivec2 size{0};
    GLuint framebuffer = 0, color = 0, depth = 0;

    explicit Targets(glm::ivec2 s) : size(s) {
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~Targets() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &color);
    }
};

// The frame sent last, perhaps not yet drawn. A software rasteriser bins each frame's commands
// and holds them, in a scene of its own for each pass, until its threads have drawn them; left to
// run ahead, the app would have it keep many frames at once (some 12 MB of them at home). A frame is
// drawn once the one before it is: it was sent a frame's time before, so at the app's rate this
// waits only for a rasteriser that could not keep up anyway.
struct GlRenderer::LastFrame {
    GLsync fence = nullptr;

    void Wait() {
        if (!fence) return;
        glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, std::numeric_limits<GLuint64>::max());
        glDeleteSync(fence);
        fence = nullptr;
    }
    // None in a browser: it paces the page's frames itself, and WebGL refuses a wait longer than none.
    void Sent() {
#if !defined(__EMSCRIPTEN__)
        fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
    }
    ~LastFrame() { glDeleteSync(fence); }
};

GlRenderer::GlRenderer() : lastFrame_(std::make_unique<LastFrame>()) {
#if defined(__GLIBC__)
    // Pictures are megabytes each: decoded atlases, and on a software rasteriser the textures and
    // frames themselves, in the process's heap; that rasteriser also bins each frame's triangles
    // into blocks of 64 KiB, some 5 MB a frame, freed once the frame is drawn. Blocks from 64 KiB on
    // are mapped on their own, so that one freed goes back to the system at once. Left to itself,
    // glibc raises that bound to the largest block freed so far and keeps what later ones free amid
    // its heap (some 14 MB at home); and with the frames' blocks amid it, the heap keeps the room of
    // the largest frame drawn, which other blocks then pin (some 2.5 MB after three minutes of play,
    // for about half a millisecond a frame of mapping them).
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
    meshProgram_ = Program(kMeshVertex, kMeshFragment);
    overlayProgram_ = Program(kOverlayVertex, kOverlayFragment);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    SetEdgeSmoothing(SmoothingFor(renderer ? renderer : ""));  // the last program: lets the compiler go

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    // Every frame drawn to its end before anything goes: the software rasteriser's threads would
    // otherwise still run the code of shaders freed under them (a crash at the end of a run whose
    // window was closed while it drew).
    glFinish();
    lastFrame_.reset();
    meshes_.clear();
    textures_.clear();
    targets_.reset();
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteTextures(1, &white_);
    glDeleteProgram(meshProgram_);
    glDeleteProgram(smoothProgram_);
    glDeleteProgram(overlayProgram_);
}

void GlRenderer::SetEdgeSmoothing(EdgeSmoothing smoothing) {
    glDeleteProgram(smoothProgram_);
    const std::string fragment = std::string("#version 300 es\n") +
                                 (smoothing == EdgeSmoothing::ShortTaps ? "#define SHORT_TAPS\n" : "") + kSmoothFragment;
    smoothProgram_ = Program(kSmoothVertex, fragment.c_str());
    // The compiler's built-in functions, a megabyte and more, are made again should another program
    // be compiled.
    glReleaseShaderCompiler();
    smoothing_ = smoothing;
}

GlRenderer::GpuMesh& GlRenderer::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    auto& slot = meshes_[mesh.get()];
    // A new mesh at the address of one that is gone is a new mesh.
    if (slot && slot->source.lock() == mesh) return *slot;
    slot = std::make_unique<GpuMesh>();
    GpuMesh& gpu = *slot;
    gpu.source = mesh;
    gpu.vertexCount = static_cast<GLsizei>(mesh->positions.size());
    gpu.deformed = !mesh->joints.empty() || !mesh->blendShapes.empty();
    gpu.bounds = Box::Of(mesh->positions);
    const GLenum usage = gpu.deformed ? GL_STREAM_DRAW : GL_STATIC_DRAW;

    std::vector<glm::vec3> normals = mesh->normals;
    normals.resize(mesh->positions.size(), glm::vec3(0, 1, 0));
    std::vector<glm::vec2> uvs = mesh->uvs;
    uvs.resize(mesh->positions.size(), glm::vec2(0.5f));
    // An index past the vertices would read outside the buffers: its triangle collapses to a point
    // (kept in place, so the submeshes' ranges still hold).
    std::vector<std::uint32_t> indices = mesh->indices;
    const auto n = static_cast<std::uint32_t>(mesh->positions.size());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        if (indices[i] >= n || indices[i + 1] >= n || indices[i + 2] >= n) indices[i] = indices[i + 1] = indices[i + 2] = 0;

    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    auto attribute = [&](GLuint& buffer, GLuint location, int components, const void* data, std::size_t bytes, GLenum use) {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, use);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    };
    attribute(gpu.positions, 0, 3, mesh->positions.data(), mesh->positions.size() * sizeof(glm::vec3), usage);
    attribute(gpu.normals, 1, 3, normals.data(), normals.size() * sizeof(glm::vec3), usage);
    attribute(gpu.uvs, 2, 2, uvs.data(), uvs.size() * sizeof(glm::vec2), GL_STATIC_DRAW);
    glGenBuffers(1, &gpu.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    return gpu;
}

unsigned GlRenderer::TextureFor(const std::shared_ptr<const Texture>& texture) {
    if (!texture || !HasPixels(*texture)) return white_;
    auto& slot = textures_[texture.get()];
    if (!slot || slot->source.lock() != texture) {
        slot = std::make_unique<GpuTexture>();
        slot->source = texture;
        glGenTextures(1, &slot->id);
        slot->generation = texture->generation + 1;  // uploads below
    }
    glBindTexture(GL_TEXTURE_2D, slot->id);
    if (slot->generation != texture->generation) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        UploadPixels(*texture, [&](const std::uint8_t* pixels) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        });
        const GLint filter = texture->smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        slot->generation = texture->generation;
    }
    return slot->id;
}

void GlRenderer::Sweep() {
    std::erase_if(meshes_, [](const auto& entry) { return entry.second->source.expired(); });
    std::erase_if(textures_, [](const auto& entry) { return entry.second->source.expired(); });
}

void GlRenderer::Draw(Engine& engine, glm::ivec2 size, glm::vec2 overlaySpace, const std::vector<OverlayQuad>& overlay) {
    size = glm::max(size, glm::ivec2(1));
    lastFrame_->Wait();
    if (!targets_ || targets_->size != size) targets_ = std::make_unique<Targets>(size);
    Sweep();

    glBindFramebuffer(GL_FRAMEBUFFER, targets_->framebuffer);
    glViewport(0, 0, size.x, size.y);
    const SceneDrawn scene = DrawScene(engine, size);

    // The scene, smoothed, into the default framebuffer; the overlay over it, sharp. Away from its
    // meshes the scene is its background, which the smoothing would leave as it is: it is cleared
    // there, and the smoothing (up to nine texture reads a pixel) runs only over the meshes.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glClearColor(scene.background.r, scene.background.g, scene.background.b, scene.background.a);
    glClear(GL_COLOR_BUFFER_BIT);
    const glm::ivec2 covered = scene.max - scene.min;
    if (smoothProgram_ && covered.x > 0 && covered.y > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(scene.min.x, scene.min.y, covered.x, covered.y);
        glUseProgram(smoothProgram_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, targets_->color);
        glUniform1i(glGetUniformLocation(smoothProgram_, "uFrame"), 0);
        glUniform2f(glGetUniformLocation(smoothProgram_, "uTexel"), 1.0f / static_cast<float>(size.x),
                    1.0f / static_cast<float>(size.y));
        glBindVertexArray(quadVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
    }
    DrawOverlay(overlaySpace.x > 0 && overlaySpace.y > 0 ? overlaySpace : glm::vec2(size), overlay);
    lastFrame_->Sent();
}

GlRenderer::SceneDrawn GlRenderer::DrawScene(Engine& engine, glm::ivec2 size) {
    const Camera* camera = Camera::main(engine);
    SceneDrawn drawn;
    drawn.background = camera ? camera->backgroundColor : glm::vec4(0, 0, 0, 1);
    glClearColor(drawn.background.r, drawn.background.g, drawn.background.b, drawn.background.a);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera || !meshProgram_) return drawn;

    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    const glm::mat4 viewProjection = camera->projectionMatrix(aspect) * camera->viewMatrix();
    const glm::vec3 eye = camera->gameObject().transform().position();
    // Three pixels of outline on a 1280-pixel-high frame, scaled with the frame, and never under 2.5:
    // the edge smoothing pass dissolves a thinner line into dots, most on the side in shade.
    const float pixels = std::max(3.0f * static_cast<float>(size.y) / 1280.0f, 2.5f);
    const float outline =
        pixels * 2.0f * std::tan(glm::radians(camera->fieldOfView) / 2.0f) / static_cast<float>(size.y);

    glUseProgram(meshProgram_);
    const GLint model = glGetUniformLocation(meshProgram_, "uModel");
    const GLint normalMatrix = glGetUniformLocation(meshProgram_, "uNormalMatrix");
    const GLint outlineAt = glGetUniformLocation(meshProgram_, "uOutline");
    const GLint colorAt = glGetUniformLocation(meshProgram_, "uColor");
    glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uCameraPosition"), 1, glm::value_ptr(eye));
    const glm::vec3 light = glm::normalize(glm::vec3(-0.45f, 0.75f, 0.55f));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uLight"), 1, glm::value_ptr(light));
    glUniform1i(glGetUniformLocation(meshProgram_, "_BaseMap"), 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    // The meshes' boxes on screen, in normalised device coordinates; a box reaching behind the eye
    // could be anywhere.
    glm::vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    auto cover = [&](const Box& box, const glm::mat4& world) {
        const glm::mat4 toClip = viewProjection * world;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec4 p = toClip * glm::vec4(corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                                                    corner & 4 ? box.max.z : box.min.z, 1.0f);
            if (p.w > 1e-6f) {
                low = glm::min(low, glm::vec2(p) / p.w), high = glm::max(high, glm::vec2(p) / p.w);
            } else {
                low = glm::vec2(-std::numeric_limits<float>::infinity());
                high = glm::vec2(std::numeric_limits<float>::infinity());
            }
        }
    };

    std::vector<glm::vec3>& positions = deformedPositions_;
    std::vector<glm::vec3>& normals = deformedNormals_;
    engine.ForEachObject([&](GameObject& object) {
        const auto* renderer = object.GetComponent<MeshRenderer>();
        if (!renderer || !renderer->isActiveAndEnabled() || !renderer->mesh || renderer->mesh->positions.empty()) return;
        GpuMesh& gpu = MeshFor(renderer->mesh);
        if (gpu.deformed) {
            if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(renderer)) skinned->Deform(positions, normals);
            else positions = renderer->mesh->positions, normals = renderer->mesh->normals;
            normals.resize(positions.size(), glm::vec3(0, 1, 0));
            glBindBuffer(GL_ARRAY_BUFFER, gpu.positions);
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(positions.size() * sizeof(glm::vec3)), positions.data());
            glBindBuffer(GL_ARRAY_BUFFER, gpu.normals);
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(normals.size() * sizeof(glm::vec3)), normals.data());
        }
        const glm::mat4 world = object.transform().localToWorld();
        cover(gpu.deformed ? Box::Of(positions) : gpu.bounds, world);
        const glm::mat3 normalWorld = glm::inverseTranspose(glm::mat3(world));
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(world));
        glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, glm::value_ptr(normalWorld));
        glBindVertexArray(gpu.vao);

        const Mesh& mesh = *renderer->mesh;
        std::vector<Mesh::Submesh> submeshes = mesh.submeshes;
        if (submeshes.empty()) submeshes.push_back({0, static_cast<std::uint32_t>(mesh.indices.size())});
        for (int pass = 0; pass < (renderer->outline ? 2 : 1); ++pass) {
            // The outline is the back faces pushed out, drawn after the surface so that the depth
            // test throws away all of it but the rim before it is shaded.
            glCullFace(pass == 1 ? GL_FRONT : GL_BACK);
            glUniform1f(outlineAt, pass == 1 ? outline : 0.0f);
            for (std::size_t s = 0; s < submeshes.size(); ++s) {
                const Material* material = renderer->MaterialOf(s);
                if (pass == 1 && material && !material->outline) continue;
                const glm::vec4 color = material ? material->color : glm::vec4(1.0f);
                glUniform4fv(colorAt, 1, glm::value_ptr(color));
                glBindTexture(GL_TEXTURE_2D, material ? TextureFor(material->GetTexture("_BaseMap")) : white_);
                const auto first = std::min<std::size_t>(submeshes[s].firstIndex, mesh.indices.size());
                const auto count = std::min<std::size_t>(submeshes[s].indexCount, mesh.indices.size() - first);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count - count % 3), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(first * sizeof(std::uint32_t)));
            }
        }
    });
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);

    // In pixels, widened by the outline and the pixel beside an edge that the smoothing changes.
    if (low.x <= high.x && low.y <= high.y) {
        const int margin = static_cast<int>(std::ceil(pixels)) + 2;
        const glm::vec2 frame(size);
        drawn.min = glm::ivec2(glm::clamp(glm::floor((low * 0.5f + 0.5f) * frame) - glm::vec2(margin), glm::vec2(0), frame));
        drawn.max = glm::ivec2(glm::clamp(glm::ceil((high * 0.5f + 0.5f) * frame) + glm::vec2(margin), glm::vec2(0), frame));
    }
    return drawn;
}

void GlRenderer::DrawOverlay(glm::vec2 space, const std::vector<OverlayQuad>& overlay) {
    if (overlay.empty() || !overlayProgram_) return;
    glUseProgram(overlayProgram_);
    glUniform2f(glGetUniformLocation(overlayProgram_, "uScreen"), space.x, space.y);
    glUniform1i(glGetUniformLocation(overlayProgram_, "uTexture"), 0);
    const GLint colorAt = glGetUniformLocation(overlayProgram_, "uColor");
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glActiveTexture(GL_TEXTURE0);
    for (const OverlayQuad& q : overlay) {
        const glm::vec2 a = q.position, b = q.position + q.size;
        const float vertices[] = {a.x, a.y, q.uvMin.x, q.uvMin.y, b.x, a.y, q.uvMax.x, q.uvMin.y,
                                  a.x, b.y, q.uvMin.x, q.uvMax.y, b.x, b.y, q.uvMax.x, q.uvMax.y};
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
        glUniform4fv(colorAt, 1, glm::value_ptr(q.color));
        glBindTexture(GL_TEXTURE_2D, TextureFor(q.texture));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

Frame GlRenderer::ReadFrame() const {
    Frame frame;
    if (!targets_) return frame;
    frame.width = targets_->size.x;
    frame.height = targets_->size.y;
    frame.pixels.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
    // GL's rows run bottom to top.
    const std::size_t row = static_cast<std::size_t>(frame.width) * 4;
    for (int y = 0; y < frame.height / 2; ++y)
        std::swap_ranges(frame.pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                         frame.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         frame.pixels.begin() + static_cast<std::ptrdiff_t>((frame.height - 1 - y) * row));
    return frame;
}

}  // namespace tuvik
