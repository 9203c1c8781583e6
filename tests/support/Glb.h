#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tuvik::test {

// A glTF binary file assembled in memory: tests write the JSON document as they need it and add
// data to the one binary chunk through Accessor or View.
class Glb {
public:
    nlohmann::json doc = {{"asset", {{"version", "2.0"}}}};

    // The values as a new buffer view with one accessor over it, of a glTF type ("SCALAR",
    // "VEC3", "MAT4", ...); the accessor's index. T picks the component type.
    template <class T>
    int Accessor(const std::vector<T>& values, const char* type) {
        const int components = Components(type);
        nlohmann::json accessor = {{"bufferView", View(values.data(), values.size() * sizeof(T))},
                                   {"componentType", ComponentType<T>()},
                                   {"count", values.size() / static_cast<std::size_t>(components)},
                                   {"type", type}};
        doc["accessors"].push_back(accessor);
        return static_cast<int>(doc["accessors"].size()) - 1;
    }

    // Bytes as a new buffer view (4-byte aligned); its index.
    int View(const void* bytes, std::size_t size) {
        const std::size_t offset = bin.size();
        bin.append(static_cast<const char*>(bytes), size);
        bin.resize((bin.size() + 3) / 4 * 4, '\0');
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
        return static_cast<int>(doc["bufferViews"].size()) - 1;
    }

    // The file: header, JSON chunk (padded with spaces), then the binary chunk with buffer 0.
    std::string Bytes() const {
        nlohmann::json d = doc;
        if (!bin.empty()) d["buffers"] = {{{"byteLength", bin.size()}}};
        std::string json = d.dump();
        json.resize((json.size() + 3) / 4 * 4, ' ');
        std::string out = "glTF";
        Le(out, 2);
        Le(out, static_cast<std::uint32_t>(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
        Le(out, static_cast<std::uint32_t>(json.size()));
        out += "JSON" + json;
        if (!bin.empty()) {
            Le(out, static_cast<std::uint32_t>(bin.size()));
            out += std::string("BIN\0", 4) + bin;
        }
        return out;
    }

    std::string bin;

private:
    static void Le(std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    }
    static int Components(const std::string& type) {
        if (type == "SCALAR") return 1;
        if (type == "VEC2") return 2;
        if (type == "VEC3") return 3;
        if (type == "VEC4") return 4;
        return 16;  // MAT4
    }
    template <class T>
    static int ComponentType() {
        if constexpr (std::is_same_v<T, float>) return 5126;
        else if constexpr (std::is_same_v<T, std::uint8_t>) return 5121;
        else if constexpr (std::is_same_v<T, std::uint16_t>) return 5123;
        else return 5125;
    }
};

}  // namespace tuvik::test
