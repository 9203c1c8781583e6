#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "platform/anim/AnimatorController.h"

namespace tuvik::test {

// A controller the test expects to load; a failure names the loader's error.
inline std::shared_ptr<const AnimatorController> LoadController(std::string_view json, std::string name = "test") {
    auto loaded = AnimatorController::FromJson(json, std::move(name));
    EXPECT_TRUE(loaded.ok()) << loaded.error();
    return loaded.ok() ? loaded.value() : nullptr;
}

}  // namespace tuvik::test
