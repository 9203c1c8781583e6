#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/anim/AnimatorController.h"
#include "platform/assets/Assets.h"

namespace tuvik::test {

// A controller the test expects to load; a failure names the loader's error.
inline std::shared_ptr<const AnimatorController> LoadController(std::string_view json, std::string name = "test") {
    auto loaded = AnimatorController::FromJson(json, std::move(name));
    EXPECT_TRUE(loaded.ok()) << loaded.error();
    return loaded.ok() ? loaded.value() : nullptr;
}

// The controller asset "controllers/<name>", expected to load.
inline std::shared_ptr<const AnimatorController> LoadControllerAsset(const std::string& name) {
    auto text = Assets::Text("controllers/" + name);
    EXPECT_TRUE(text.ok() && text.value()) << "controllers/" << name;
    if (!text.ok() || !text.value()) return nullptr;
    return LoadController(*text.value(), name);
}

}  // namespace tuvik::test
