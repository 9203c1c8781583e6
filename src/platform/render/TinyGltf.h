#pragma once
// The glTF library as the whole project builds it (the engine's reader, the model tool's writer and
// their tests alike): images are decoded by us from ranges we have checked, never by the library,
// and it touches no file of its own. The one implementation is compiled where
// TINYGLTF_IMPLEMENTATION is defined before this header.
#include <fstream>  // the library's writer needs it whatever it is told
#include <nlohmann/json.hpp>
#define TINYGLTF_NO_INCLUDE_JSON
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
