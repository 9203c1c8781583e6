#include "voice/PlaybackLoudness.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace tuvik {

float PlaybackLoudness::Rms(const AudioSource& source, float seconds) {
    const AudioClip* clip = source.clip().get();
    if (!clip || !source.isPlaying() || !(seconds > 0) || !(source.pitch > 0)) return 0;
    const int at = std::clamp(static_cast<int>(source.time() * static_cast<float>(clip->frequency())), 0,
                              clip->samples() - 1);
    // The clip's reading wraps round at its end, as a looping source goes on; one that does not loop
    // plays nothing past it.
    const int frames = std::clamp(static_cast<int>(std::lround(seconds * source.pitch * clip->frequency())), 1,
                                  source.loop ? clip->samples() : clip->samples() - at);
    window_.resize(static_cast<std::size_t>(frames * clip->channels()));
    if (!clip->GetData(window_, at)) return 0;
    double sum = 0;
    for (float s : window_) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(window_.size())));
}

}  // namespace tuvik
