// tuvik-make-room: speaks phrases with silence between them into a WAV file, over a faint noise
// floor, so that the listen lab has a room to listen to. Deterministic: the same arguments give
// the same file.
#include <espeak-ng/speak_lib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "app/CliParse.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Random.h"

namespace {

// espeak-ng calls this during espeak_Synth with each block of 16-bit samples. The vector to fill
// comes through user_data, the last argument of that call. Returning 0 lets the synthesis go on.
int Collect(short* samples, int count, espeak_EVENT* events) {
    // The closing call of a synthesis brings a null block, which has nothing to append.
    if (samples && count > 0) {
        auto* out = static_cast<std::vector<float>*>(events->user_data);
        // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
        for (int i = 0; i < count; ++i) out->push_back(samples[i] / 32768.0f);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Speaks phrases with silence between them into a WAV file.", "tuvik-make-room"};
    std::string out;
    std::string voice = "en";
    std::vector<std::string> phrases{"Hello Tuvik, how are you today?", "I like to sing and dance with you.",
                                     "Can you say my name?"};
    double lead = 2.0, gap = 8.0, peak = 0.8, noise = 0.002;
    cli.add_option("out", out, "the WAV file to write")->required();
    cli.add_option("--voice", voice, "espeak-ng voice");
    cli.add_option("--phrase", phrases, "a phrase to speak (repeat the option for more)");
    cli.add_option("--lead", lead, "seconds of silence before the first phrase")->check(CLI::Range(0.0, 600.0));
    cli.add_option("--gap", gap, "seconds of silence after each phrase")->check(CLI::Range(0.0, 600.0));
    cli.add_option("--peak", peak, "peak level of the speech, 0..1")->check(CLI::Range(0.0, 1.0));
    cli.add_option("--noise", noise, "peak level of the noise floor, 0..1")->check(CLI::Range(0.0, 1.0));
    // A value here is an exit code and ends the program before espeak-ng is started.
    if (auto exit = tuvik::ParseCommandLine(cli, std::vector<std::string>(argv, argv + argc), "tuvik-make-room", std::cout,
                                            std::cerr))
        return *exit;

    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        std::cerr << "tuvik-make-room: espeak-ng could not start (is espeak-ng-data installed?)\n";
        return 2;
    }
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
        std::cerr << "tuvik-make-room: espeak-ng has no voice \"" << voice << "\"\n";
        return 2;
    }
    espeak_SetSynthCallback(Collect);

    // At a rate of 22050, the default lead of 2 seconds gives 44100 zero samples.
    std::vector<float> room(static_cast<std::size_t>(lead * rate), 0.0f);
    for (const auto& phrase : phrases) {
        std::vector<float> speech;
        // The size counts the terminating zero. In synchronous mode Collect has finished with the
        // local vector when this call returns.
        espeak_Synth(phrase.c_str(), phrase.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &speech);
        float loudest = 0;
        for (float s : speech) loudest = std::max(loudest, std::abs(s));
        // Each phrase is scaled by itself: with a loudest sample of 0.4 and a peak of 0.8 the gain
        // is 2. An empty or all-zero phrase gets 0, which avoids dividing by zero.
        const float gain = loudest > 0 ? static_cast<float>(peak) / loudest : 0.0f;
        for (float s : speech) room.push_back(s * gain);
        room.resize(room.size() + static_cast<std::size_t>(gap * rate), 0.0f);
    }
    espeak_Terminate();

    tuvik::Random::Seed(1);
    // The noise goes on last, so it runs under the speech and the silences alike, unscaled by the
    // phrase gains.
    for (float& s : room) s += static_cast<float>(noise) * tuvik::Random::Range(-1.0f, 1.0f);

    try {
        tuvik::WavWriter writer(out, rate, 1);
        writer.Write(room);
        writer.Finish();
    } catch (const std::exception& e) {
        std::cerr << "tuvik-make-room: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
