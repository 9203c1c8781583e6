#pragma once
#include <span>

// Spectral checks for tests that listen to rendered audio. Each windows the whole signal with a
// 4-term Blackman-Harris window (side lobes 92 dB down, main lobe 4 bins either side of a tone), so
// a steady stretch of a few thousand samples or more gives readings good to about 85 dB.
namespace tuvik::test {

// Power of the tone nearest toneHz (its main lobe around the strongest bin within 2% or 4 bins of
// toneHz) over the power of every other bin, DC's lobe excluded; in dB. -infinity for silence, +infinity
// when only the tone is there.
double ToneToRestDb(std::span<const float> mono, double rate, double toneHz);

// Frequency of the strongest bin above DC's lobe, refined between bins; 0 for silence.
double DominantFrequency(std::span<const float> mono, double rate);

// Power-weighted mean frequency of the bins above DC's lobe: where a sound's energy sits, for
// comparing the brightness of two sounds. 0 for silence.
double SpectralCentroid(std::span<const float> mono, double rate);

}  // namespace tuvik::test
