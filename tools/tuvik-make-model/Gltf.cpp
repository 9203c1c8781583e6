// The library's writer is built here, as the engine builds its reader: no image codec and no file
// access of its own. The palette is encoded below and kept in a buffer view, as .glb files keep
// images, and the file written here.
#define TINYGLTF_IMPLEMENTATION
#include "Gltf.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "Palette.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace tuvik::model {

namespace {

constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;

// The number of values in one element, by which AddAccessor divides to get its count. A type not
// listed here must be added before an accessor can use it.
int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: throw std::logic_error("unexpected accessor type");
    }
}

// Geometry is computed in doubles and narrowed only here, since glTF accessors have no double
// type.
std::vector<float> Floats(const std::vector<dvec3>& values) {
    std::vector<float> out;
    out.reserve(values.size() * 3);
    for (const dvec3& v : values)
        for (int i = 0; i < 3; ++i) out.push_back(static_cast<float>(v[i]));
    return out;
}

// The palette: each swatch a flat square of its colour, unused squares grey.
Picture Palette() {
    constexpr int size = kPaletteColumns * kSwatchPixels;
    // The value 128 in all three channels is the grey of the squares that no swatch fills.
    Picture palette{size, size, std::vector<unsigned char>(size * size * 3, 128)};
    for (int s = 0; s < kSwatchCount; ++s) {
        // Swatches fill the palette row by row. AddPrimitive computes its texture coordinates by
        // the same column and row rule, so the two must change together.
        const int x0 = (s % kPaletteColumns) * kSwatchPixels, y0 = (s / kPaletteColumns) * kSwatchPixels;
        for (int y = y0; y < y0 + kSwatchPixels; ++y)
            for (int x = x0; x < x0 + kSwatchPixels; ++x)
                std::memcpy(&palette.rgb[static_cast<std::size_t>((y * size + x) * 3)], kSwatchColours[s].data(), 3);
    }
    return palette;
}

std::vector<unsigned char> Png(const Picture& picture) {
    std::vector<unsigned char> png;
    // The encoder takes a plain function pointer, so the lambda captures nothing and gets the
    // vector through `context`. It appends, as the data may arrive in several pieces.
    const auto append = [](void* context, void* data, int bytes) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + bytes);
    };
    // The last argument is the row stride: rows are tightly packed, so `rgb` must hold width *
    // height * 3 bytes.
    if (!stbi_write_png_to_func(append, &png, picture.width, picture.height, 3, picture.rgb.data(), picture.width * 3))
        throw std::runtime_error("cannot encode a texture");
    return png;
}

}  // namespace

// Sets up what the other methods count on: buffer 0, into which AddView puts all data, and node 0,
// the root. The scene lists only the root, so other nodes are reached through their parents'
// children.
GltfFile::GltfFile(const std::string& rootName) {
    model_.asset.version = "2.0";
    model_.asset.generator = "tuvik-make-model";
    model_.buffers.emplace_back();
    tinygltf::Node root;
    root.name = rootName;
    model_.nodes.push_back(root);
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    model_.scenes.push_back(scene);
    model_.defaultScene = 0;
}

// `parent` must be the index of a node already added, 0 being the root. A translation of 0 and a
// scale of 1 are left out, as they are glTF's defaults.
int GltfFile::AddNode(const std::string& name, int parent, const dvec3& translation, const dvec3& scale) {
    tinygltf::Node node;
    node.name = name;
    if (translation != dvec3(0)) node.translation = {translation.x, translation.y, translation.z};
    if (scale != dvec3(1)) node.scale = {scale.x, scale.y, scale.z};
    const int index = static_cast<int>(model_.nodes.size());
    model_.nodes.push_back(node);
    // Looked up by index after the push, which may have moved the nodes in memory.
    model_.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    return index;
}

// Each call adds an image, a sampler and a texture of its own and returns the texture's index, the
// one materials refer to.
int GltfFile::AddTexture(const Picture& picture, bool smooth) {
    const std::vector<unsigned char> png = Png(picture);
    tinygltf::Image image;
    image.mimeType = "image/png";
    image.bufferView = AddView(png.data(), png.size(), 0);
    model_.images.push_back(image);
    tinygltf::Sampler sampler;
    sampler.magFilter = smooth ? TINYGLTF_TEXTURE_FILTER_LINEAR : TINYGLTF_TEXTURE_FILTER_NEAREST;
    sampler.minFilter = sampler.magFilter;
    sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    model_.samplers.push_back(sampler);
    tinygltf::Texture texture;
    texture.source = static_cast<int>(model_.images.size()) - 1;
    texture.sampler = static_cast<int>(model_.samplers.size()) - 1;
    model_.textures.push_back(texture);
    return static_cast<int>(model_.textures.size()) - 1;
}

int GltfFile::AddPicture(const Picture& picture) { return AddTexture(picture, true); }

int GltfFile::AddMaterial(const std::string& name, bool outline, int texture) {
    // Nearest filtering keeps every swatch one flat colour.
    if (texture < 0) texture = palette_ >= 0 ? palette_ : (palette_ = AddTexture(Palette(), false));
    tinygltf::Material material;
    material.name = name;
    material.pbrMetallicRoughness.baseColorTexture.index = texture;
    material.pbrMetallicRoughness.metallicFactor = 0;
    material.pbrMetallicRoughness.roughnessFactor = 0.9;
    // The flag is written only to turn the outline off; a material that keeps it carries no
    // extras.
    if (!outline) material.extras = tinygltf::Value(tinygltf::Value::Object{{"outline", tinygltf::Value(false)}});
    model_.materials.push_back(material);
    return static_cast<int>(model_.materials.size()) - 1;
}

// Copies the bytes to the end of the one buffer and returns the new view's index. Callers here
// pass 0 as `target` for data that is neither vertices nor indices: images, matrices and animation
// keys.
int GltfFile::AddView(const void* data, std::size_t bytes, int target) {
    std::vector<unsigned char>& buffer = model_.buffers[0].data;
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8. The offset below must be read
    // after this padding and before the insert.
    buffer.resize((buffer.size() + 3) & ~std::size_t{3}, 0);  // accessors need 4-byte alignment
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    view.target = target;
    const auto* begin = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), begin, begin + bytes);
    model_.bufferViews.push_back(view);
    return static_cast<int>(model_.bufferViews.size()) - 1;
}

// `values` holds the elements one after another, `width` numbers each. Bounds are asked for where
// glTF demands them, on positions and key times, and `values` must not be empty then.
int GltfFile::AddAccessor(const std::vector<float>& values, int type, int target, bool bounds) {
    const int width = ComponentCount(type);
    tinygltf::Accessor accessor;
    accessor.bufferView = AddView(values.data(), values.size() * sizeof(float), target);
    accessor.componentType = kFloat;
    accessor.type = type;
    accessor.count = values.size() / static_cast<std::size_t>(width);
    if (bounds) {
        accessor.minValues.assign(width, std::numeric_limits<double>::infinity());
        accessor.maxValues.assign(width, -std::numeric_limits<double>::infinity());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::size_t c = i % static_cast<std::size_t>(width);
            // Taken from the narrowed floats rather than the original doubles, so the bounds match
            // the stored data exactly.
            accessor.minValues[c] = std::min<double>(accessor.minValues[c], values[i]);
            accessor.maxValues[c] = std::max<double>(accessor.maxValues[c], values[i]);
        }
    }
    model_.accessors.push_back(accessor);
    return static_cast<int>(model_.accessors.size()) - 1;
}

// Vertex attributes come first, then joints and weights if there are any, then morph targets, then
// indices. The joints, weights and targets must follow the order of surface.vertices; their sizes
// are not compared here.
tinygltf::Primitive GltfFile::AddPrimitive(const PrimitiveData& data) {
    const Painted& surface = *data.surface;
    std::vector<dvec3> positions, normals;
    std::vector<float> uvs;
    for (std::size_t i = 0; i < surface.vertices.size(); ++i) {
        const PaintedVertex& v = surface.vertices[i];
        positions.push_back(v.position);
        normals.push_back(v.normal);
        if (!data.uvs.empty()) {
            // at() throws if there are fewer texture coordinates than vertices.
            uvs.insert(uvs.end(), data.uvs.at(i).begin(), data.uvs.at(i).end());
            continue;
        }
        // The centre of the swatch's square.
        uvs.push_back((static_cast<float>(v.swatch % kPaletteColumns) + 0.5f) / kPaletteColumns);
        // Divided by the column count too, because the palette is square. With 4 columns, swatch 6
        // would lie in column 2 of row 1, at (0.625, 0.375).
        uvs.push_back((static_cast<float>(v.swatch / kPaletteColumns) + 0.5f) / kPaletteColumns);
    }
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.material = data.material;
    primitive.attributes["POSITION"] =
        AddAccessor(Floats(positions), TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    primitive.attributes["NORMAL"] =
        AddAccessor(Floats(normals), TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    primitive.attributes["TEXCOORD_0"] = AddAccessor(uvs, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    if (!data.joints.empty()) {
        // Built by hand because joint indices are 16-bit integers and AddAccessor stores floats.
        // The bytes are copied as they lie, so each entry has to be four packed 16-bit values.
        tinygltf::Accessor joints;
        joints.bufferView =
            AddView(data.joints.data(), data.joints.size() * sizeof(data.joints[0]), TINYGLTF_TARGET_ARRAY_BUFFER);
        joints.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        joints.type = TINYGLTF_TYPE_VEC4;
        joints.count = data.joints.size();
        model_.accessors.push_back(joints);
        primitive.attributes["JOINTS_0"] = static_cast<int>(model_.accessors.size()) - 1;
        std::vector<float> weights;
        for (const auto& w : data.weights) weights.insert(weights.end(), w.begin(), w.end());
        primitive.attributes["WEIGHTS_0"] =
            AddAccessor(weights, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    }
    for (const auto& target : data.targets)
        primitive.targets.push_back(
            {{"POSITION", AddAccessor(Floats(target), TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, true)}});

    tinygltf::Accessor indices;
    // With 65535 vertices the highest index is 65534, so the short form never uses 65535, a value
    // glTF reserves for restarting primitives.
    const bool shortIndices = surface.vertices.size() <= 0xffff;
    std::vector<std::uint16_t> shorts;
    std::vector<std::uint32_t> longs;
    for (const Triangle& t : surface.triangles)
        for (std::uint32_t i : t) shortIndices ? shorts.push_back(static_cast<std::uint16_t>(i)) : longs.push_back(i);
    // An odd number of short indices leaves the buffer off a multiple of 4; the padding in AddView
    // puts that right before the next view.
    indices.bufferView = shortIndices ? AddView(shorts.data(), shorts.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER)
                                      : AddView(longs.data(), longs.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    indices.componentType =
        shortIndices ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT : TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    indices.type = TINYGLTF_TYPE_SCALAR;
    indices.count = surface.triangles.size() * 3;
    model_.accessors.push_back(indices);
    primitive.indices = static_cast<int>(model_.accessors.size()) - 1;
    return primitive;
}

int GltfFile::AddMesh(const MeshData& data) {
    tinygltf::Mesh mesh;
    mesh.name = data.name;
    for (const PrimitiveData& primitive : data.primitives) mesh.primitives.push_back(AddPrimitive(primitive));
    if (!data.targetNames.empty()) {
        // One weight for each morph target, starting at 0, so the mesh first shows its unchanged
        // shape. The names must follow the order of the primitives' targets, as they are matched
        // by position.
        mesh.weights.assign(data.targetNames.size(), 0.0);
        tinygltf::Value::Array names;
        for (const std::string& name : data.targetNames) names.emplace_back(name);
        mesh.extras = tinygltf::Value(tinygltf::Value::Object{{"targetNames", tinygltf::Value(names)}});
    }
    model_.meshes.push_back(mesh);
    return static_cast<int>(model_.meshes.size()) - 1;
}

void GltfFile::Attach(int node, int mesh, int skin) {
    model_.nodes[static_cast<std::size_t>(node)].mesh = mesh;
    model_.nodes[static_cast<std::size_t>(node)].skin = skin;
}

// The matrices only undo a translation, which holds for joints that have no rotation or scale at
// rest. `restPositions` needs one entry per joint, in the same order and in the space of the mesh:
// with a joint at (0, 0, 1.5), a vertex at that point maps to the joint's origin.
int GltfFile::AddSkin(const std::string& name, const std::vector<int>& joints,
                      const std::vector<dvec3>& restPositions) {
    std::vector<float> matrices;
    for (const dvec3& rest : restPositions) {
        // Column-major: the identity with the translation in the last column.
        const float m[16] = {1,
                             0,
                             0,
                             0,
                             0,
                             1,
                             0,
                             0,
                             0,
                             0,
                             1,
                             0,
                             static_cast<float>(-rest.x),
                             static_cast<float>(-rest.y),
                             static_cast<float>(-rest.z),
                             1};
        matrices.insert(matrices.end(), m, m + 16);
    }
    tinygltf::Skin skin;
    skin.name = name;
    skin.joints = joints;
    // `joints` must not be empty, and its first entry is named as the skeleton's root.
    skin.skeleton = joints.front();
    skin.inverseBindMatrices = AddAccessor(matrices, TINYGLTF_TYPE_MAT4, 0, false);
    model_.skins.push_back(skin);
    return static_cast<int>(model_.skins.size()) - 1;
}

// Each track becomes a sampler and a channel. `times` must not be empty, and a track holds the
// same number of values for each time, key after key.
void GltfFile::AddAnimation(const std::string& name, const std::vector<double>& times,
                            const std::vector<Track>& tracks) {
    std::vector<float> keyTimes(times.begin(), times.end());
    // The two time accessors are made when a track first needs them and shared by the tracks after
    // it; -1 means not made yet.
    int allKeys = -1, endKeys = -1;
    tinygltf::Animation animation;
    animation.name = name;
    for (const Track& track : tracks) {
        // 31 times and 124 values give a width of 4, a quaternion for each key.
        const std::size_t width = track.values.size() / times.size();
        std::vector<float> values(track.values.begin(), track.values.end());
        bool still = true;
        // Compares each later key with the first, component by component. This runs on the
        // narrowed floats, so differences too small to be stored do not count as motion.
        for (std::size_t i = width; i < values.size(); ++i) still = still && values[i] == values[i % width];
        int input;
        if (still) {
            // A track that never changes needs only two keys. They sit at the first and last
            // times, so it still spans the whole clip.
            if (endKeys < 0) endKeys = AddAccessor({keyTimes.front(), keyTimes.back()}, TINYGLTF_TYPE_SCALAR, 0, true);
            input = endKeys;
            values.resize(2 * width);
            std::copy_n(values.begin(), width, values.begin() + static_cast<std::ptrdiff_t>(width));
        } else {
            if (allKeys < 0) allKeys = AddAccessor(keyTimes, TINYGLTF_TYPE_SCALAR, 0, true);
            input = allKeys;
        }
        tinygltf::AnimationSampler sampler;
        sampler.input = input;
        // STEP holds each value until the next key, as switched nodes need; LINEAR blends between
        // keys.
        sampler.interpolation = track.step ? "STEP" : "LINEAR";
        // The element type follows from the path, so a rotation track must have four values a key
        // and the others three.
        sampler.output = AddAccessor(values, track.path == "rotation" ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, 0, false);
        animation.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = static_cast<int>(animation.samplers.size()) - 1;
        channel.target_node = track.node;
        channel.target_path = track.path;
        animation.channels.push_back(channel);
    }
    model_.animations.push_back(animation);
}

void GltfFile::Write(const std::filesystem::path& file) const {
    // The padding below changes the buffer, so it is done on a copy and the method can stay const.
    // A GLB file's chunks have lengths that are multiples of 4.
    tinygltf::Model model = model_;
    model.buffers[0].data.resize((model.buffers[0].data.size() + 3) & ~std::size_t{3}, 0);
    std::error_code error;
    // The error is not looked at: a path with no directory part may report one although nothing is
    // wrong, and a directory that could not be made shows up when the file fails to open.
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    tinygltf::TinyGLTF writer;
    // The last two arguments choose compact JSON and the binary form. Flushing belongs to the
    // test, since a full disk may come to light only when buffered bytes are written out.
    if (!out || !writer.WriteGltfSceneToStream(&model, out, false, true) || !out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace tuvik::model
