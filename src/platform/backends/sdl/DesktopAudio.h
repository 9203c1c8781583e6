#pragma once

#include "platform/backends/sdl/SdlAudioOutput.h"
#include "platform/backends/sdl/SdlCapture.h"

namespace tuvik {

class AudioSystem;

// The desktop app's sound devices. The microphone is an SdlCapture, the backend given to
// AudioSystem::Install; the speakers are connected to the audio system once it is installed:
//
//     AudioSystem& audio = AudioSystem::Install(engine, std::make_unique<SdlCapture>());
//     ConnectSpeakers(audio);
//
// Either device missing is one log line, and the app goes on without it.

// Plays the audio system's mix through SDL's default output device (SdlAudioOutput), which pulls it
// in small blocks on its own thread. The speakers are the audio system's output, closed with it or
// by SetOutput(nullptr). The browser's build asks for larger blocks (its callback runs between frames).
void ConnectSpeakers(AudioSystem& audio, SdlAudioOutput::Options options = {});

}  // namespace tuvik
