/*
 * Sets both static microphone flags to true, resets the process state and expects false from each,
 * so neither value carries over into later code.
 */
#include "startup/SPermanetVariables.h"

#include <gtest/gtest.h>

#include "platform/core/ProcessState.h"

namespace tuvik {
namespace {

TEST(SPermanetVariablesTest, FlagsAreFalseAgainAfterAProcessStateReset) {
    SPermanetVariables::isMicrophonePermitted = true;
    SPermanetVariables::isMicrophoneShow = true;
    ProcessState::ResetAll();
    EXPECT_FALSE(SPermanetVariables::isMicrophonePermitted);
    EXPECT_FALSE(SPermanetVariables::isMicrophoneShow);
}

}  // namespace
}  // namespace tuvik
