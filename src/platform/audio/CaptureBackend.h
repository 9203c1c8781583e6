#pragma once

#include <string>
#include <vector>

namespace tuvik {

// The microphone's device layer. Engine frames are numbered 1, 2, ... at a fixed rate; frame n
// covers room time [(n-1)/fps, n/fps). The engine's Microphone owns one backend and copies what
// each Read delivers into its recording clip.
class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;

    virtual std::vector<std::string> Devices() const = 0;  // empty: no microphone

    // Starts capturing mono at `rate` Hz in engine frame `frame`; false when it cannot.
    virtual bool Open(int rate, int frame) = 0;
    virtual void Close() = 0;

    // Called at the start of engine frame `frame` (after the Open frame): replaces `out`'s
    // contents with the samples captured since Open or the previous Read. Reuses out's capacity,
    // so a warm buffer is never reallocated.
    virtual void Read(int frame, std::vector<float>& out) = 0;
};

}  // namespace tuvik
