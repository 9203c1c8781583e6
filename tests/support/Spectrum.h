#pragma once
#include <span>

// Spectral checks for tests that listen to rendered audio. Each windows the whole signal with a
// 7-term Blackman-Harris window (side lobes 180 dB down, main lobe 7 bins either side of a tone), so
// a steady stretch of a few thousand samples or more reads well past 100 dB.
namespace tuvik::test {

// Power of the tone nearest toneHz (its main lobe around the strongest bin within 2% or 7 bins of
// toneHz) over the power of every other bin, DC's lobe excluded; in dB. -infinity for silence, +infinity
// when only the tone is there.
double ToneToRestDb(std::span<const float> mono, double rate, double toneHz);

// Frequency of the strongest bin above DC's lobe, refined between bins; 0 for silence.
double DominantFrequency(std::span<const float> mono, double rate);

// Fundamental of a harmonic sound between lowHz and highHz: the frequency whose first five
// harmonics hold the most power together (their log powers summed, each harmonic h the strongest
// bin within h bins of h times the candidate), so an instrument whose fundamental is weaker than
// its third harmonic, or whose even harmonics are weak, still reads at its pitch, not an octave up.
// Good to a bin. 0 for silence.
double FundamentalFrequency(std::span<const float> mono, double rate, double lowHz, double highHz);

// Power-weighted mean frequency of the bins above DC's lobe: where a sound's energy sits, for
// comparing the brightness of two sounds. 0 for silence.
double SpectralCentroid(std::span<const float> mono, double rate);

// Frequency of a steady tone from its first and last rising zero crossings (placed between samples by
// linear interpolation) and the number of periods between: over a few seconds, good to about 1e-9 of
// the frequency, far finer than a spectrum's bins. 0 with fewer than two crossings.
double ZeroCrossingFrequency(std::span<const float> mono, double rate);

}  // namespace tuvik::test
