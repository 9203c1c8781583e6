#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/CaptureBackend.h"
#include "platform/audio/WavFile.h"

namespace tuvik {

class RoomStream;

// The headless microphone: a room whose sound is a WAV file, or silence, heard at the frame clock.
//
// The file is the room from the start of the run (room time 0) and the room is silent after its
// end. Stereo is mixed to mono; another rate than the recording's is converted with libsoxr.
// The file is streamed from disk in small chunks while it is heard, so a long room costs no
// memory. Open(rate, n) starts at room sample floor((n-1)*rate/fps) and Read(m) delivers up to
// floor((m-1)*rate/fps), exclusive: every sample arrives exactly once, whatever rate and fps.
class RoomCapture final : public CaptureBackend {
public:
    static constexpr const char* kDeviceName = "Headless room";

    // Opens and checks the file now (throws WavError); the first Open reads from that same open.
    static std::unique_ptr<RoomCapture> FromWav(const std::filesystem::path& path, int fps);
    static std::unique_ptr<RoomCapture> Silence(int fps);
    static std::unique_ptr<RoomCapture> NoMicrophone(int fps);  // no device, Open fails

    ~RoomCapture() override;
    RoomCapture(const RoomCapture&) = delete;
    RoomCapture& operator=(const RoomCapture&) = delete;

    // The room's length: the file's, 0 for silence or no microphone.
    double seconds() const { return seconds_; }

    std::vector<std::string> Devices() const override;
    // False without a device, for a rate outside 1..768000 Hz, or when the file can no longer
    // be read. An Open while open starts over. Opened in frame 0 (before the first frame), the
    // recording begins with that frame's silence. Room time only moves forward, so a later Open at
    // the same rate goes on reading from where the last one stopped: the file is read once per run.
    bool Open(int rate, int frame) override;
    void Close() override;
    void Read(int frame, std::vector<float>& out) override;

private:
    enum class Room { Wav, Silence, None };
    RoomCapture(Room room, int fps, std::filesystem::path path, std::optional<WavReader> reader);
    std::int64_t SampleAt(int frame) const;  // the first room sample of `frame`

    Room room_;
    int fps_;
    std::filesystem::path path_;
    std::optional<WavReader> checked_;  // the reader FromWav checked, for the first Open
    double seconds_ = 0;
    std::unique_ptr<RoomStream> stream_;  // kept across Close, for the next Open
    int streamRate_ = 0;
    std::int64_t streamAt_ = 0;           // the next sample stream_ gives, at streamRate_
    bool open_ = false;
    int rate_ = 0;
    std::int64_t next_ = 0;  // the next room sample to deliver
};

}  // namespace tuvik
