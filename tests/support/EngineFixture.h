#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Scene.h"

namespace tuvik::test {

// Writes what happens to it into a shared journal.
class Journal {
public:
    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    std::vector<std::string> entries;
};

// A fresh process state and a headless engine with one scene, for every test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { ProcessState::ResetAll(); }
    void TearDown() override { ProcessState::ResetAll(); }

    Journal journal;  // declared before the engine, so that it outlives the components' last hooks
    Engine engine;
    Scene& scene = engine.CreateScene("test");
};


}  // namespace tuvik::test
