/*
 * Checks the registry of callbacks that reset process-wide state. Four static ProcessStateReset
 * objects register themselves before main, and the tests call ResetAll and read the order in which
 * the callbacks wrote to a shared journal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

// Shared by both tests, so each clears it before it resets.
std::vector<std::string> journal;

// Registered out of order on purpose: the reset order is by stage, then by name.
ProcessStateReset records{"test.b-record", ResetStage::Records, [] { journal.push_back("b-record"); }};
// Its stage puts it after SceneInstances and before Records, wherever it was registered.
ProcessStateReset manager{"test.manager", ResetStage::Managers, [] { journal.push_back("manager"); }};
ProcessStateReset recordA{"test.a-record", ResetStage::Records, [] { journal.push_back("a-record"); }};
ProcessStateReset instance{"test.z-instance", ResetStage::SceneInstances, [] { journal.push_back("instance"); }};

TEST(ProcessState, ResetsByStageThenByName) {
    journal.clear();
    ProcessState::ResetAll();
    EXPECT_THAT(journal, ElementsAre("instance", "manager", "a-record", "b-record"));
    // Matches the full list, so a further entry registered anywhere in this test program would
    // fail here.
    EXPECT_THAT(ProcessState::Entries(),
                ElementsAre("test.z-instance", "test.manager", "test.a-record", "test.b-record"));
}

TEST(ProcessState, ASecondEntryUnderOneNameIsRefused) {
    Log::Capture log;
    ProcessState::Register("test.manager", ResetStage::Records, [] { journal.push_back("impostor"); });
    // The first registration stays in force with its stage and callback, so "impostor" never shows
    // up below.
    EXPECT_EQ(log.Count("process state: the name \"test.manager\" is registered twice"), 1);
    journal.clear();
    ProcessState::ResetAll();
    EXPECT_THAT(journal, ElementsAre("instance", "manager", "a-record", "b-record"));
}

}  // namespace
}  // namespace tuvik
