#pragma once

namespace tuvik {

class AudioSystem;
class Engine;

// The desktop app's sound: the microphone through SDL's default capture device, the engine's mix
// through OpenAL's default output device. Either missing is one log line, and the app goes on
// without it. Call once at start-up, before anything asks for AudioSystem::Of(engine). The speakers
// are the audio system's listener: a later SetListener takes their place.
AudioSystem& InstallDesktopAudio(Engine& engine);

}  // namespace tuvik
