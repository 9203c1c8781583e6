#include "platform/render/Model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <stdexcept>

#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

// A model is the bytes handed to it: nothing is read from or written to the file system.
#define TINYGLTF_IMPLEMENTATION
#include "platform/render/TinyGltf.h"

#include "platform/assets/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"

namespace tuvik {
namespace {

using nlohmann::json;

// What is wrong with the file; caught once, at the top, for the one error line.
struct Broken {
    std::string problem;
};

[[noreturn]] void Fail(std::string problem) { throw Broken{std::move(problem)}; }

// Models are small; these bound what a hostile file can make us allocate or decode.
constexpr std::uint64_t kMaxValues = std::uint64_t{1} << 24;  // floats and integers over all accessors
// Objects are made and walked recursively down the tree, so its depth is bounded.
constexpr int kMaxDepth = 256;

// The library words its errors over several lines; ours is one.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    const auto end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The library takes an image's buffer view without checking that it lies inside its buffer, so
// that is checked here first, on the file's own JSON chunk. Anything else it checks itself.
void CheckImageViews(std::string_view bytes) {
    if (bytes.size() < 20) return;
    std::uint32_t jsonLength = 0;
    std::memcpy(&jsonLength, bytes.data() + 12, 4);
    if (jsonLength > bytes.size() - 20) return;
    const json doc = json::parse(bytes.substr(20, jsonLength), nullptr, false);
    if (!doc.is_object() || !doc.contains("images") || !doc["images"].is_array()) return;
    const auto unsignedAt = [](const json& object, const char* key, std::uint64_t fallback) {
        if (!object.is_object() || !object.contains(key)) return fallback;
        const json& v = object[key];
        return v.is_number_unsigned() ? v.get<std::uint64_t>() : std::numeric_limits<std::uint64_t>::max();
    };
    const json empty = json::array();
    const json& views = doc.contains("bufferViews") ? doc["bufferViews"] : empty;
    const json& buffers = doc.contains("buffers") ? doc["buffers"] : empty;
    const auto none = std::numeric_limits<std::uint64_t>::max();
    for (std::size_t i = 0; i < doc["images"].size(); ++i) {
        const json& image = doc["images"][i];
        if (!image.is_object() || !image.contains("bufferView")) continue;
        const std::uint64_t view = unsignedAt(image, "bufferView", none);
        const bool viewThere = views.is_array() && view < views.size();
        const std::uint64_t buffer = viewThere ? unsignedAt(views[view], "buffer", none) : none;
        const bool bufferThere = buffers.is_array() && buffer < buffers.size();
        const std::uint64_t offset = viewThere ? unsignedAt(views[view], "byteOffset", 0) : none;
        const std::uint64_t length = viewThere ? unsignedAt(views[view], "byteLength", none) : none;
        const std::uint64_t size = bufferThere ? unsignedAt(buffers[buffer], "byteLength", 0) : 0;
        if (!bufferThere || offset > size || length > size - offset)
            Fail("image " + std::to_string(i) + ": its buffer view is not a range of a buffer");
    }
}

// Keeps an image given as a data URI undecoded; one in a buffer view is read later, from the
// range CheckImageViews has checked.
bool KeepImageBytes(tinygltf::Image* image, int, std::string*, std::string*, int, int, const unsigned char* bytes,
                    int size, void*) {
    if (image->bufferView < 0 && size > 0) {
        image->image.assign(bytes, bytes + size);
        image->as_is = true;
    }
    return true;
}

// Every external file is missing: a .glb holds its own data.
bool NoFile(const std::string&, void*) { return false; }
std::string SamePath(const std::string& path, void*) { return path; }
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string&, void*) {
    if (err) *err = "a model reads no file beside it";
    return false;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

}  // namespace

class ModelLoader {
public:
    explicit ModelLoader(const tinygltf::Model& gltf) : gltf_(gltf) {}

    Model Load() {
        Model model;
        LoadMaterials(model);
        for (std::size_t m = 0; m < gltf_.meshes.size(); ++m) model.meshes_.push_back(LoadMesh(static_cast<int>(m)));
        LoadNodes(model);
        for (std::size_t s = 0; s < gltf_.skins.size(); ++s) model.skins_.push_back(LoadSkin(static_cast<int>(s)));
        CheckSkinnedNodes(model);
        auto clips = std::make_shared<ClipSet>();
        for (std::size_t a = 0; a < gltf_.animations.size(); ++a)
            clips->clips.push_back(LoadAnimation(model, static_cast<int>(a)));
        model.clips_ = std::move(clips);
        return model;
    }

private:
    // An accessor's elements, checked to lie inside its buffer view and the view inside its buffer.
    struct Elements {
        const unsigned char* base = nullptr;
        std::size_t count = 0;
        std::size_t stride = 0;
        int componentType = 0;
        int components = 0;
        bool normalized = false;
    };

    template <class T>
    static const T& At(const std::vector<T>& list, int index, const std::string& what) {
        if (index < 0 || static_cast<std::size_t>(index) >= list.size())
            Fail(what + " " + std::to_string(index) + " is not in the file");
        return list[static_cast<std::size_t>(index)];
    }

    static int ComponentSize(int componentType) {
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_BYTE:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
            case TINYGLTF_COMPONENT_TYPE_SHORT:
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
            default: return 0;
        }
    }

    // `types` lists the accessor types allowed (TINYGLTF_TYPE_*).
    Elements Read(int index, const std::string& what, std::initializer_list<int> types) {
        const tinygltf::Accessor& a = At(gltf_.accessors, index, "accessor");
        const std::string name = what + " (accessor " + std::to_string(index) + ")";
        if (a.sparse.isSparse) Fail(name + ": sparse accessors are not supported");
        if (std::find(types.begin(), types.end(), a.type) == types.end()) Fail(name + ": it has the wrong type");
        const int size = ComponentSize(a.componentType);
        if (size == 0) Fail(name + ": its component type is not one of glTF's");
        const tinygltf::BufferView& view = At(gltf_.bufferViews, a.bufferView, name + ": buffer view");
        const tinygltf::Buffer& buffer = At(gltf_.buffers, view.buffer, name + ": buffer");
        const std::uint64_t data = buffer.data.size();
        if (view.byteOffset > data || view.byteLength > data - view.byteOffset)
            Fail(name + ": its buffer view is not a range of its buffer");

        Elements e;
        e.components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        e.componentType = a.componentType;
        e.normalized = a.normalized;
        e.count = a.count;
        const std::uint64_t element = static_cast<std::uint64_t>(size) * static_cast<std::uint64_t>(e.components);
        e.stride = view.byteStride ? view.byteStride : element;
        if (e.stride < element) Fail(name + ": its stride is smaller than an element");
        if (e.count > 0) {
            const std::uint64_t room = view.byteLength;
            if (a.byteOffset > room || element > room - a.byteOffset ||
                (e.count - 1) > (room - a.byteOffset - element) / e.stride) {
                Fail(name + ": its " + std::to_string(e.count) + " elements do not fit its buffer view");
            }
        }
        budget_ += static_cast<std::uint64_t>(e.count) * static_cast<std::uint64_t>(e.components);
        if (budget_ > kMaxValues) Fail("it holds more than " + std::to_string(kMaxValues) + " values");
        e.base = buffer.data.data() + view.byteOffset + a.byteOffset;
        return e;
    }

    static double Component(const Elements& e, std::size_t i, int c) {
        const unsigned char* p = e.base + i * e.stride + static_cast<std::size_t>(c * ComponentSize(e.componentType));
        const auto get = [p]<class T>(T) {
            T v;
            std::memcpy(&v, p, sizeof v);
            return v;
        };
        switch (e.componentType) {
            case TINYGLTF_COMPONENT_TYPE_BYTE: return get(std::int8_t{});
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return get(std::uint8_t{});
            case TINYGLTF_COMPONENT_TYPE_SHORT: return get(std::int16_t{});
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return get(std::uint16_t{});
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return get(std::uint32_t{});
            default: return get(float{});
        }
    }

    // Floats, or normalized integers read as glTF says (0 to 1, or -1 to 1 for signed ones).
    std::vector<float> Floats(int index, const std::string& what, std::initializer_list<int> types) {
        const Elements e = Read(index, what, types);
        double scale = 1;  // the largest value of a normalized integer
        switch (e.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: break;
            case TINYGLTF_COMPONENT_TYPE_BYTE: scale = 127; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: scale = 255; break;
            case TINYGLTF_COMPONENT_TYPE_SHORT: scale = 32767; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: scale = 65535; break;
            default: Fail(what + " (accessor " + std::to_string(index) + "): it does not hold floats");
        }
        if (scale != 1 && !e.normalized) Fail(what + " (accessor " + std::to_string(index) + "): it does not hold floats");
        std::vector<float> out;
        out.reserve(e.count * static_cast<std::size_t>(e.components));
        for (std::size_t i = 0; i < e.count; ++i) {
            for (int c = 0; c < e.components; ++c) {
                const double v = scale == 1 ? Component(e, i, c) : std::max(Component(e, i, c) / scale, -1.0);
                if (!std::isfinite(v)) Fail(what + " (accessor " + std::to_string(index) + "): it holds a value that is not a number");
                out.push_back(static_cast<float>(v));
            }
        }
        return out;
    }

    std::vector<std::uint32_t> Integers(int index, const std::string& what, std::initializer_list<int> types,
                                        std::initializer_list<int> componentTypes) {
        const Elements e = Read(index, what, types);
        if (std::find(componentTypes.begin(), componentTypes.end(), e.componentType) == componentTypes.end())
            Fail(what + " (accessor " + std::to_string(index) + "): its component type is not allowed here");
        std::vector<std::uint32_t> out;
        out.reserve(e.count * static_cast<std::size_t>(e.components));
        for (std::size_t i = 0; i < e.count; ++i)
            for (int c = 0; c < e.components; ++c) out.push_back(static_cast<std::uint32_t>(Component(e, i, c)));
        return out;
    }

    static std::string NodeName(const tinygltf::Node& node, std::size_t index) {
        return node.name.empty() ? "node " + std::to_string(index) : node.name;
    }

    void LoadMaterials(Model& model) {
        std::map<int, std::shared_ptr<const Texture>> textures;  // by image
        for (std::size_t m = 0; m < gltf_.materials.size(); ++m) {
            const tinygltf::Material& source = gltf_.materials[m];
            const std::string what = "material " + std::to_string(m);
            Material material;
            material.name = source.name;
            const auto& factor = source.pbrMetallicRoughness.baseColorFactor;
            if (factor.size() != 4) Fail(what + ": its base colour has " + std::to_string(factor.size()) + " values, not 4");
            for (int c = 0; c < 4; ++c) {
                if (!std::isfinite(factor[static_cast<std::size_t>(c)])) Fail(what + ": its base colour is not a number");
                material.color[c] = static_cast<float>(factor[static_cast<std::size_t>(c)]);
            }
            if (const int t = source.pbrMetallicRoughness.baseColorTexture.index; t >= 0) {
                const tinygltf::Texture& texture = At(gltf_.textures, t, what + ": texture");
                auto& decoded = textures[texture.source];
                if (!decoded) decoded = DecodeImage(texture, what);
                material.SetTexture("_BaseMap", decoded);
            }
            // Has first: the library's Value asserts on a lookup in anything but an object.
            if (source.extras.IsObject() && source.extras.Has("outline")) {
                const tinygltf::Value& outline = source.extras.Get("outline");
                if (!outline.IsBool()) Fail(what + ": its outline is not true or false");
                material.outline = outline.Get<bool>();
            }
            model.materials_.push_back(std::move(material));
        }
    }

    std::shared_ptr<const Texture> DecodeImage(const tinygltf::Texture& texture, const std::string& what) {
        const tinygltf::Image& image = At(gltf_.images, texture.source, what + ": image");
        const std::string name = what + ": image " + std::to_string(texture.source);
        const unsigned char* bytes = image.image.data();
        std::size_t size = image.image.size();
        if (!image.as_is) {
            if (image.bufferView < 0) Fail(name + ": it is a file beside the model, which is not read");
            // CheckImageViews has made sure that the view lies inside its buffer.
            const tinygltf::BufferView& view = At(gltf_.bufferViews, image.bufferView, name + ": buffer view");
            const tinygltf::Buffer& buffer = At(gltf_.buffers, view.buffer, name + ": buffer");
            if (view.byteOffset > buffer.data.size() || view.byteLength > buffer.data.size() - view.byteOffset)
                Fail(name + ": its buffer view is not a range of a buffer");
            bytes = buffer.data.data() + view.byteOffset;
            size = view.byteLength;
        }
        auto decoded = DecodePng(std::string_view(reinterpret_cast<const char*>(bytes), size));
        if (!decoded) Fail(name + ": " + decoded.error());
        std::shared_ptr<Texture> out = std::move(decoded).value();
        out->name = image.name;
        if (texture.sampler >= 0)
            out->smooth = At(gltf_.samplers, texture.sampler, what + ": sampler").magFilter != TINYGLTF_TEXTURE_FILTER_NEAREST;
        return out;
    }

    template <class V, int N>
    static std::vector<V> Vectors(const std::vector<float>& floats) {
        std::vector<V> out(floats.size() / N);
        for (std::size_t i = 0; i < out.size(); ++i)
            for (int c = 0; c < N; ++c) out[i][c] = floats[i * N + static_cast<std::size_t>(c)];
        return out;
    }

    Model::MeshEntry LoadMesh(int index) {
        const tinygltf::Mesh& source = gltf_.meshes[static_cast<std::size_t>(index)];
        auto mesh = std::make_shared<Mesh>();
        mesh->name = source.name;
        Model::MeshEntry entry;
        const std::string meshName = "mesh " + std::to_string(index);
        if (source.primitives.empty()) Fail(meshName + ": it has no primitives");
        const std::size_t shapes = source.primitives[0].targets.size();
        for (std::size_t k = 0; k < shapes; ++k) mesh->blendShapes.push_back({TargetName(source, k), {}, {}});
        // Attributes some primitives have and others lack are filled in with neutral values.
        bool normals = false, uvs = false, skinned = false;
        for (const auto& p : source.primitives) {
            normals |= p.attributes.count("NORMAL") > 0;
            uvs |= p.attributes.count("TEXCOORD_0") > 0;
            skinned |= p.attributes.count("JOINTS_0") > 0;
        }

        for (std::size_t pi = 0; pi < source.primitives.size(); ++pi) {
            const tinygltf::Primitive& p = source.primitives[pi];
            const std::string what = meshName + " primitive " + std::to_string(pi);
            if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) Fail(what + ": it is not made of triangles");
            if (p.material >= static_cast<int>(gltf_.materials.size()) || p.material < -1)
                Fail(what + ": material " + std::to_string(p.material) + " is not in the file");
            const auto attribute = [&](const char* key) {
                const auto it = p.attributes.find(key);
                return it == p.attributes.end() ? -1 : it->second;
            };
            if (attribute("POSITION") < 0) Fail(what + ": it has no POSITION");
            const auto positions = Vectors<glm::vec3, 3>(Floats(attribute("POSITION"), what + " POSITION", {TINYGLTF_TYPE_VEC3}));
            const std::size_t first = mesh->positions.size();
            const std::size_t count = positions.size();
            const auto sameCount = [&](std::size_t n, const char* key) {
                if (n != count) Fail(what + ": its " + std::string(key) + " has " + std::to_string(n) + " elements for " +
                                     std::to_string(count) + " vertices");
            };
            mesh->positions.insert(mesh->positions.end(), positions.begin(), positions.end());

            if (normals) {
                std::vector<glm::vec3> n(count, glm::vec3(0, 1, 0));
                if (attribute("NORMAL") >= 0) {
                    n = Vectors<glm::vec3, 3>(Floats(attribute("NORMAL"), what + " NORMAL", {TINYGLTF_TYPE_VEC3}));
                    sameCount(n.size(), "NORMAL");
                }
                mesh->normals.insert(mesh->normals.end(), n.begin(), n.end());
            }
            if (uvs) {
                std::vector<glm::vec2> uv(count, glm::vec2(0));
                if (attribute("TEXCOORD_0") >= 0) {
                    uv = Vectors<glm::vec2, 2>(Floats(attribute("TEXCOORD_0"), what + " TEXCOORD_0", {TINYGLTF_TYPE_VEC2}));
                    sameCount(uv.size(), "TEXCOORD_0");
                }
                mesh->uvs.insert(mesh->uvs.end(), uv.begin(), uv.end());
            }
            if (skinned) {
                std::vector<std::array<std::uint16_t, 4>> joints(count, {0, 0, 0, 0});
                std::vector<glm::vec4> weights(count, glm::vec4(0));
                if (attribute("JOINTS_0") >= 0) {
                    const auto j = Integers(attribute("JOINTS_0"), what + " JOINTS_0", {TINYGLTF_TYPE_VEC4},
                                            {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT});
                    sameCount(j.size() / 4, "JOINTS_0");
                    for (std::size_t v = 0; v < count; ++v)
                        for (int c = 0; c < 4; ++c) joints[v][c] = static_cast<std::uint16_t>(j[v * 4 + static_cast<std::size_t>(c)]);
                    if (attribute("WEIGHTS_0") < 0) Fail(what + ": it has JOINTS_0 but no WEIGHTS_0");
                    weights = Vectors<glm::vec4, 4>(Floats(attribute("WEIGHTS_0"), what + " WEIGHTS_0", {TINYGLTF_TYPE_VEC4}));
                    sameCount(weights.size(), "WEIGHTS_0");
                }
                mesh->joints.insert(mesh->joints.end(), joints.begin(), joints.end());
                mesh->weights.insert(mesh->weights.end(), weights.begin(), weights.end());
            }

            if (p.targets.size() != shapes) Fail(what + ": it has another number of morph targets than primitive 0");
            for (std::size_t k = 0; k < shapes; ++k) {
                auto& shape = mesh->blendShapes[k];
                const auto target = [&](const char* key, std::vector<glm::vec3>& into, bool wanted) {
                    const auto it = p.targets[k].find(key);
                    if (!wanted && it == p.targets[k].end()) return;
                    std::vector<glm::vec3> d(count, glm::vec3(0));
                    if (it != p.targets[k].end()) {
                        d = Vectors<glm::vec3, 3>(Floats(it->second, what + " target " + std::to_string(k) + " " + key,
                                                         {TINYGLTF_TYPE_VEC3}));
                        sameCount(d.size(), key);
                    }
                    into.resize(first, glm::vec3(0));
                    into.insert(into.end(), d.begin(), d.end());
                };
                target("POSITION", shape.positions, !shape.positions.empty());
                target("NORMAL", shape.normals, !shape.normals.empty());
            }

            std::vector<std::uint32_t> indices;
            if (p.indices >= 0) {
                indices = Integers(p.indices, what + " indices", {TINYGLTF_TYPE_SCALAR},
                                   {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT});
            } else {
                indices.resize(count);
                for (std::size_t v = 0; v < count; ++v) indices[v] = static_cast<std::uint32_t>(v);
            }
            if (indices.size() % 3 != 0) Fail(what + ": its " + std::to_string(indices.size()) + " indices are not whole triangles");
            if (first + count > std::numeric_limits<std::uint32_t>::max()) Fail(what + ": too many vertices");
            Mesh::Submesh submesh{static_cast<std::uint32_t>(mesh->indices.size()), static_cast<std::uint32_t>(indices.size())};
            for (std::uint32_t i : indices) {
                if (i >= count) Fail(what + ": index " + std::to_string(i) + " is past its " + std::to_string(count) + " vertices");
                mesh->indices.push_back(static_cast<std::uint32_t>(first) + i);
            }
            mesh->submeshes.push_back(submesh);
            entry.materials.push_back(p.material);
        }
        // Shapes some primitives left out are zero over those vertices.
        for (auto& shape : mesh->blendShapes) {
            if (!shape.positions.empty()) shape.positions.resize(mesh->positions.size(), glm::vec3(0));
            if (!shape.normals.empty()) shape.normals.resize(mesh->positions.size(), glm::vec3(0));
        }
        entry.mesh = std::move(mesh);
        return entry;
    }

    static std::string TargetName(const tinygltf::Mesh& mesh, std::size_t k) {
        // Has first: the library's Value asserts on a lookup in anything but an object.
        if (!mesh.extras.Has("targetNames")) return std::to_string(k);
        const tinygltf::Value& names = mesh.extras.Get("targetNames");
        if (names.IsArray() && k < names.ArrayLen() && names.Get(static_cast<int>(k)).IsString())
            return names.Get(static_cast<int>(k)).Get<std::string>();
        return std::to_string(k);
    }

    static std::vector<float> Numbers(const std::vector<double>& values, const std::string& what) {
        std::vector<float> out;
        for (double v : values) {
            if (!std::isfinite(v)) Fail(what + " is not a number");
            out.push_back(static_cast<float>(v));
        }
        return out;
    }

    void LoadNodes(Model& model) {
        const std::size_t n = gltf_.nodes.size();
        model.nodes_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const tinygltf::Node& source = gltf_.nodes[i];
            Model::Node& node = model.nodes_[i];
            const std::string what = "node " + std::to_string(i);
            node.name = NodeName(source, i);
            for (int child : source.children) {
                if (child < 0 || static_cast<std::size_t>(child) >= n) Fail(what + ": child " + std::to_string(child) + " is not in the file");
                Model::Node& c = model.nodes_[static_cast<std::size_t>(child)];
                if (c.parent >= 0 || static_cast<std::size_t>(child) == i) Fail(what + ": node " + std::to_string(child) + " has more than one parent");
                c.parent = static_cast<int>(i);
            }
            if (!source.matrix.empty()) {
                const auto m = Numbers(source.matrix, what + ": its matrix");
                if (m.size() != 16) Fail(what + ": its matrix does not have 16 values");
                Decompose(glm::make_mat4(m.data()), node, what);
            }
            const auto t = Numbers(source.translation, what + ": its translation");
            const auto r = Numbers(source.rotation, what + ": its rotation");
            const auto s = Numbers(source.scale, what + ": its scale");
            if (!t.empty() && t.size() != 3) Fail(what + ": its translation does not have 3 values");
            if (!r.empty() && r.size() != 4) Fail(what + ": its rotation does not have 4 values");
            if (!s.empty() && s.size() != 3) Fail(what + ": its scale does not have 3 values");
            if (!t.empty()) node.translation = {t[0], t[1], t[2]};
            if (!r.empty()) node.rotation = glm::normalize(glm::quat(r[3], r[0], r[1], r[2]));
            if (!s.empty()) node.scale = {s[0], s[1], s[2]};
            if (source.mesh >= static_cast<int>(model.meshes_.size()) || source.mesh < -1) Fail(what + ": mesh " + std::to_string(source.mesh) + " is not in the file");
            if (source.skin >= static_cast<int>(gltf_.skins.size()) || source.skin < -1) Fail(what + ": skin " + std::to_string(source.skin) + " is not in the file");
            node.mesh = source.mesh;
            node.skin = source.mesh >= 0 ? source.skin : -1;
            if (node.mesh >= 0) {
                const Model::MeshEntry& mesh = model.meshes_[static_cast<std::size_t>(node.mesh)];
                const std::size_t shapes = mesh.mesh->blendShapes.size();
                const auto& given = source.weights.empty() ? gltf_.meshes[static_cast<std::size_t>(node.mesh)].weights : source.weights;
                node.weights = Numbers(given, what + ": a blend shape weight");
                if (!node.weights.empty() && node.weights.size() != shapes) Fail(what + ": it has " + std::to_string(node.weights.size()) + " weights for " + std::to_string(shapes) + " blend shapes");
                node.weights.resize(shapes, 0.0f);
                for (float& w : node.weights) w *= 100;
            }
        }
        // Every node has at most one parent, so going up from a node either reaches the top, or the
        // node again (a cycle), or goes on past the depth bound.
        for (std::size_t i = 0; i < n; ++i) {
            int depth = 0;
            for (int at = model.nodes_[i].parent; at >= 0; at = model.nodes_[static_cast<std::size_t>(at)].parent) {
                if (static_cast<std::size_t>(at) == i) Fail("node " + std::to_string(i) + " is its own ancestor");
                if (++depth > kMaxDepth) Fail("node " + std::to_string(i) + " is nested deeper than " + std::to_string(kMaxDepth) + " levels");
            }
        }
    }

    static void Decompose(const glm::mat4& m, Model::Node& node, const std::string& what) {
        node.translation = glm::vec3(m[3]);
        glm::vec3 axes[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
        for (int c = 0; c < 3; ++c) {
            node.scale[c] = glm::length(axes[c]);
            if (!(node.scale[c] > 0)) Fail(what + ": its matrix flattens an axis");
            axes[c] /= node.scale[c];
        }
        if (glm::dot(glm::cross(axes[0], axes[1]), axes[2]) < 0) {
            node.scale.x = -node.scale.x;
            axes[0] = -axes[0];
        }
        node.rotation = glm::normalize(glm::quat_cast(glm::mat3(axes[0], axes[1], axes[2])));
    }

    Model::Skin LoadSkin(int index) {
        const tinygltf::Skin& source = gltf_.skins[static_cast<std::size_t>(index)];
        const std::string what = "skin " + std::to_string(index);
        Model::Skin skin;
        for (int joint : source.joints) {
            At(gltf_.nodes, joint, what + ": node");
            skin.joints.push_back(joint);
        }
        if (source.inverseBindMatrices >= 0) {
            const auto m = Floats(source.inverseBindMatrices, what + " inverse bind matrices", {TINYGLTF_TYPE_MAT4});
            if (m.size() != skin.joints.size() * 16)
                Fail(what + ": it has " + std::to_string(m.size() / 16) + " inverse bind matrices for " +
                     std::to_string(skin.joints.size()) + " joints");
            for (std::size_t j = 0; j < skin.joints.size(); ++j) skin.inverseBindMatrices.push_back(glm::make_mat4(m.data() + j * 16));
        } else {
            skin.inverseBindMatrices.assign(skin.joints.size(), glm::mat4(1.0f));
        }
        return skin;
    }

    // A skinned mesh's joint indices must name joints of the node's skin.
    static void CheckSkinnedNodes(const Model& model) {
        for (std::size_t i = 0; i < model.nodes_.size(); ++i) {
            const Model::Node& node = model.nodes_[i];
            if (node.skin < 0) continue;
            const Mesh& mesh = *model.meshes_[static_cast<std::size_t>(node.mesh)].mesh;
            const std::size_t joints = model.skins_[static_cast<std::size_t>(node.skin)].joints.size();
            for (std::size_t v = 0; v < mesh.joints.size(); ++v)
                for (int c = 0; c < 4; ++c)
                    if (mesh.joints[v][c] >= joints && mesh.weights[v][c] != 0)
                        Fail("node " + std::to_string(i) + ": its mesh names joint " + std::to_string(mesh.joints[v][c]) +
                             " of a skin of " + std::to_string(joints));
        }
    }

    AnimationClip LoadAnimation(const Model& model, int index) {
        const tinygltf::Animation& source = gltf_.animations[static_cast<std::size_t>(index)];
        const std::string what = "animation " + std::to_string(index);
        AnimationClip clip;
        clip.name = source.name.empty() ? what : source.name;
        for (std::size_t ci = 0; ci < source.channels.size(); ++ci) {
            const tinygltf::AnimationChannel& c = source.channels[ci];
            const std::string name = what + " channel " + std::to_string(ci);
            const tinygltf::AnimationSampler& sampler = At(source.samplers, c.sampler, name + ": sampler");
            At(gltf_.nodes, c.target_node, name + ": node");
            const Model::Node& node = model.nodes_[static_cast<std::size_t>(c.target_node)];
            AnimationChannel channel;
            channel.target = node.name;
            if (c.target_path == "translation") channel.path = AnimationPath::Translation, channel.width = 3;
            else if (c.target_path == "rotation") channel.path = AnimationPath::Rotation, channel.width = 4;
            else if (c.target_path == "scale") channel.path = AnimationPath::Scale, channel.width = 3;
            else if (c.target_path == "weights") channel.path = AnimationPath::Weights, channel.width = static_cast<int>(node.weights.size());
            else Fail(name + ": path \"" + c.target_path + "\" is not one glTF animates");
            if (channel.width == 0) Fail(name + ": it animates the weights of a node without blend shapes");
            if (sampler.interpolation == "LINEAR") channel.interpolation = AnimationInterpolation::Linear;
            else if (sampler.interpolation == "STEP") channel.interpolation = AnimationInterpolation::Step;
            else Fail(name + ": " + sampler.interpolation + " interpolation is not supported (LINEAR and STEP are)");

            channel.times = Floats(sampler.input, name + " times", {TINYGLTF_TYPE_SCALAR});
            if (channel.times.empty()) Fail(name + ": it has no keys");
            if (!std::is_sorted(channel.times.begin(), channel.times.end()) || channel.times.front() < 0)
                Fail(name + ": its key times go backwards or start before 0");
            const bool weights = channel.path == AnimationPath::Weights;
            channel.values = Floats(sampler.output, name + " values",
                                    {weights ? TINYGLTF_TYPE_SCALAR : channel.width == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3});
            if (channel.values.size() != channel.times.size() * static_cast<std::size_t>(channel.width))
                Fail(name + ": it has " + std::to_string(channel.values.size()) + " values for " +
                     std::to_string(channel.times.size()) + " keys of " + std::to_string(channel.width));
            clip.channels.push_back(std::move(channel));
        }
        return clip;
    }

    const tinygltf::Model& gltf_;
    std::uint64_t budget_ = 0;
};

Model Model::FromGlb(std::string_view bytes, const std::string& source) {
    try {
        if (bytes.size() > std::numeric_limits<unsigned int>::max()) Fail("it is over 4 GiB");
        CheckImageViews(bytes);
        tinygltf::TinyGLTF parser;
        parser.SetImageLoader(&KeepImageBytes, nullptr);
        parser.SetFsCallbacks({&NoFile, &SamePath, &NoRead, &NoWrite, nullptr});
        tinygltf::Model gltf;
        std::string error, warning;
        if (!parser.LoadBinaryFromMemory(&gltf, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<unsigned int>(bytes.size()))) {
            Fail("not a glTF binary model: " + OneLine(error.empty() ? "it could not be read" : error));
        }
        return ModelLoader(gltf).Load();
    } catch (const Broken& broken) {
        Log::Error("cannot load " + source + ": " + OneLine(broken.problem));
    } catch (const std::exception& e) {
        // The library throws for a few broken inputs (an empty buffer, say).
        Log::Error("cannot load " + source + ": not a glTF binary model: " + OneLine(e.what()));
    }
    return Model();
}

Model Model::Load(std::string_view name) {
    auto read = Assets::Read(name, ".glb");
    if (!read) {
        Log::Error("cannot load model \"" + std::string(name) + "\": " + read.error());
        return Model();
    }
    if (!read.value()) {
        Log::Error("cannot load model \"" + std::string(name) + "\": there is no such asset");
        return Model();
    }
    return FromGlb(read.value()->data, read.value()->source);
}

std::vector<GameObject*> Model::Instantiate(Scene& scene, GameObject* parent) const {
    std::vector<GameObject*> objects(nodes_.size(), nullptr);
    // Parents first: a node's object is made once its parent's is.
    const auto make = [&](auto& self, std::size_t i) -> GameObject* {
        if (objects[i]) return objects[i];
        const Node& node = nodes_[i];
        GameObject* above = node.parent >= 0 ? self(self, static_cast<std::size_t>(node.parent)) : parent;
        GameObject& object = scene.CreateObject(node.name, above);
        object.transform().localPosition = node.translation;
        object.transform().localRotation = node.rotation;
        object.transform().localScale = node.scale;
        return objects[i] = &object;
    };
    std::vector<GameObject*> roots;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        make(make, i);
        if (nodes_[i].parent < 0) roots.push_back(objects[i]);
    }

    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& node = nodes_[i];
        if (node.mesh < 0) continue;
        const MeshEntry& entry = meshes_[static_cast<std::size_t>(node.mesh)];
        const bool skinned = node.skin >= 0 || !entry.mesh->blendShapes.empty();
        MeshRenderer& renderer = skinned ? objects[i]->AddComponent<SkinnedMeshRenderer>() : objects[i]->AddComponent<MeshRenderer>();
        renderer.mesh = entry.mesh;
        for (int m : entry.materials)
            renderer.materials.push_back(m >= 0 ? std::make_shared<Material>(materials_[static_cast<std::size_t>(m)])
                                                : std::make_shared<Material>());
        if (!skinned) continue;
        auto& skin = static_cast<SkinnedMeshRenderer&>(renderer);
        if (node.skin >= 0) {
            const Skin& s = skins_[static_cast<std::size_t>(node.skin)];
            for (int joint : s.joints) skin.bones.emplace_back(objects[static_cast<std::size_t>(joint)]);
            skin.bindposes = s.inverseBindMatrices;
        }
        for (std::size_t k = 0; k < node.weights.size(); ++k) skin.SetBlendShapeWeight(static_cast<int>(k), node.weights[k]);
    }
    return roots;
}

}  // namespace tuvik
