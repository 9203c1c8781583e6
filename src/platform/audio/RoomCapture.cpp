#include "platform/audio/RoomCapture.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <soxr.h>

namespace tuvik {

namespace {
constexpr std::size_t kChunkFrames = 4096;
}  // namespace

// The room's sound as a mono stream at the recording rate: the file read chunk by chunk, mixed
// down, converted when the rates differ, then silence for ever.
class RoomStream {
public:
    RoomStream(WavReader reader, int rate)
        : reader_(std::move(reader)),
          frames_(kChunkFrames * static_cast<std::size_t>(reader_.format().channels)) {
        if (reader_.format().sampleRate == rate) return;
        soxr_error_t error = nullptr;
        soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_ = soxr_create(reader_.format().sampleRate, rate, 1, &error, nullptr, &quality,
                            &runtime);
        if (error != nullptr) {
            throw std::runtime_error(reader_.name() + ": cannot convert to " +
                                     std::to_string(rate) + " Hz: " + error);
        }
        mono_.resize(kChunkFrames);
    }
    ~RoomStream() {
        if (soxr_ != nullptr) soxr_delete(soxr_);
    }
    RoomStream(const RoomStream&) = delete;
    RoomStream& operator=(const RoomStream&) = delete;

    // Exactly `count` samples, silence once the room has ended.
    void Pull(float* out, std::size_t count) {
        std::size_t done = soxr_ ? PullConverted(out, count) : PullDirect(out, count);
        std::fill(out + done, out + count, 0.0f);
    }

    void Skip(std::int64_t count) {
        std::vector<float> scratch(kChunkFrames);
        while (count > 0 && !ended_) {
            auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, kChunkFrames));
            Pull(scratch.data(), n);
            count -= static_cast<std::int64_t>(n);
        }
    }

private:
    // Up to `max` file frames, mixed to mono (the mean of the channels); 0 at the end.
    std::size_t ReadMono(float* out, std::size_t max) {
        const auto channels = static_cast<std::size_t>(reader_.format().channels);
        std::size_t frames = reader_.Read(std::span(frames_).first(std::min(max, kChunkFrames) * channels));
        const float* in = frames_.data();
        // Mono and stereo get loops of their own, which the compiler can vectorise.
        if (channels == 1) {
            std::copy(in, in + frames, out);
        } else if (channels == 2) {
            for (std::size_t i = 0; i < frames; ++i) out[i] = (in[2 * i] + in[2 * i + 1]) * 0.5f;
        } else {
            for (std::size_t i = 0; i < frames; ++i, in += channels) {
                float sum = 0.0f;
                for (std::size_t c = 0; c < channels; ++c) sum += in[c];
                out[i] = sum / static_cast<float>(channels);
            }
        }
        return frames;
    }

    std::size_t PullDirect(float* out, std::size_t count) {
        std::size_t done = 0;
        while (done < count && !ended_) {
            std::size_t n = ReadMono(out + done, count - done);
            ended_ = n == 0;
            done += n;
        }
        return done;
    }

    std::size_t PullConverted(float* out, std::size_t count) {
        std::size_t done = 0;
        while (done < count && !ended_) {
            if (monoAt_ == monoEnd_ && !inputEnded_) {
                monoEnd_ = ReadMono(mono_.data(), mono_.size());
                monoAt_ = 0;
                inputEnded_ = monoEnd_ == 0;
            }
            // A null input tells soxr the file has ended, so it flushes its filter's tail.
            const float* in = inputEnded_ ? nullptr : mono_.data() + monoAt_;
            std::size_t used = 0, made = 0;
            soxr_error_t error = soxr_process(soxr_, in, monoEnd_ - monoAt_, &used, out + done,
                                              count - done, &made);
            monoAt_ += used;
            done += made;
            // An error, or a flush with nothing left, ends the room; so would a call that
            // neither takes nor gives, rather than spin.
            ended_ = error != nullptr || (made == 0 && (inputEnded_ || used == 0));
        }
        return done;
    }

    WavReader reader_;
    soxr_t soxr_ = nullptr;
    std::vector<float> frames_;  // one chunk of interleaved file frames
    std::vector<float> mono_;    // one chunk of mono input to soxr
    std::size_t monoAt_ = 0;
    std::size_t monoEnd_ = 0;
    bool inputEnded_ = false;
    bool ended_ = false;
};

RoomCapture::RoomCapture(Room room, int fps, std::filesystem::path path,
                         std::optional<WavReader> reader)
    : room_(room), fps_(fps), path_(std::move(path)), checked_(std::move(reader)) {
    if (fps < 1) throw std::invalid_argument("RoomCapture: fps must be positive");
    if (checked_) seconds_ = static_cast<double>(checked_->format().frames) / checked_->format().sampleRate;
}

RoomCapture::~RoomCapture() = default;

std::unique_ptr<RoomCapture> RoomCapture::FromWav(const std::filesystem::path& path, int fps) {
    return std::unique_ptr<RoomCapture>(new RoomCapture(Room::Wav, fps, path, WavReader::Open(path)));
}

std::unique_ptr<RoomCapture> RoomCapture::Silence(int fps) {
    return std::unique_ptr<RoomCapture>(new RoomCapture(Room::Silence, fps, {}, std::nullopt));
}

std::unique_ptr<RoomCapture> RoomCapture::NoMicrophone(int fps) {
    return std::unique_ptr<RoomCapture>(new RoomCapture(Room::None, fps, {}, std::nullopt));
}

std::vector<std::string> RoomCapture::Devices() const {
    if (room_ == Room::None) return {};
    return {kDeviceName};
}

bool RoomCapture::Open(int rate, int frame) {
    Close();
    if (room_ == Room::None || rate < 1 || rate > WavReader::kMaxSampleRate) return false;
    rate_ = rate;
    next_ = SampleAt(frame);
    if (room_ == Room::Wav) {
        const std::int64_t from = std::max<std::int64_t>(next_, 0);
        if (!stream_ || streamRate_ != rate || streamAt_ > from) {
            try {
                WavReader reader = checked_ ? std::move(*checked_) : WavReader::Open(path_);
                checked_.reset();
                stream_ = std::make_unique<RoomStream>(std::move(reader), rate);
            } catch (const std::runtime_error&) {  // the file went away or changed since FromWav
                stream_.reset();
                return false;
            }
            streamRate_ = rate;
            streamAt_ = 0;
        }
        stream_->Skip(from - streamAt_);
        streamAt_ = from;
    }
    open_ = true;
    return true;
}

void RoomCapture::Close() { open_ = false; }

void RoomCapture::Read(int frame, std::vector<float>& out) {
    std::int64_t end = open_ ? SampleAt(frame) : next_;
    if (end <= next_) {
        out.clear();
        return;
    }
    auto count = static_cast<std::size_t>(end - next_);
    if (!stream_) {
        out.assign(count, 0.0f);
    } else {
        // Opened before the first frame: the time before the run is silent too.
        auto before = static_cast<std::size_t>(std::clamp<std::int64_t>(-next_, 0, end - next_));
        out.resize(count);
        std::fill_n(out.begin(), before, 0.0f);
        stream_->Pull(out.data() + before, count - before);
        streamAt_ += static_cast<std::int64_t>(count - before);
    }
    next_ = end;
}

std::int64_t RoomCapture::SampleAt(int frame) const {
    std::int64_t ticks = (static_cast<std::int64_t>(frame) - 1) * rate_;
    return ticks >= 0 ? ticks / fps_ : -((-ticks + fps_ - 1) / fps_);  // floor, for frame 0 too
}

}  // namespace tuvik
