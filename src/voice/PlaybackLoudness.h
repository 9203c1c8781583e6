#pragma once
#include <vector>

namespace tuvik {

class AudioSource;

// How loud what a source plays is, just as it plays it: the RMS (0 to 1 at full scale) of the next
// `seconds` of its output from its position on, which at its pitch is that many seconds × pitch of
// its clip, all channels alike. 0 while it plays nothing.
class PlaybackLoudness {
public:
    float Rms(const AudioSource& source, float seconds);

private:
    std::vector<float> window_;  // kept between calls: a frame's reading allocates nothing
};

}  // namespace tuvik
