#pragma once
#include <cstdint>
#include <string_view>

namespace tuvik {

// The one run-time permission the app needs, through the platform's permission service.
class MicrophonePermission {
public:
    MicrophonePermission() = delete;

    enum class AndroidPermission : std::int32_t { RECORD_AUDIO = 0 };
    static constexpr std::string_view kRecordAudio = "android.permission.RECORD_AUDIO";

    // From the moment a request was launched until the app next regains focus (or the request is
    // answered without a focus change).
    static bool showed;

    static bool IsPermitted(AndroidPermission permission);
    // Sets showed, then asks the platform; the answer is read later with IsPermitted.
    static void GrantPermission(AndroidPermission permission);
};

}  // namespace tuvik
