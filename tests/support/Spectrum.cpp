#include "support/Spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace tuvik::test {

namespace {

constexpr int kLobeBins = 7;  // the window's main lobe half-width

// |X(k)|² for k = 0..n/2 of the windowed signal.
std::vector<double> PowerSpectrum(std::span<const float> mono) {
    const int n = static_cast<int>(mono.size());
    if (n < 4 * kLobeBins) return {};
    double* in = fftw_alloc_real(static_cast<std::size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    // 7-term Blackman-Harris: cosine terms of alternating sign.
    constexpr double kTerms[] = {0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
                                 0.01081174209837, 0.00077658482522, 0.00001388721735};
    for (int i = 0; i < n; ++i) {
        const double x = 2 * std::numbers::pi * i / n;
        double window = 0, sign = 1;
        for (int k = 0; k < 7; ++k, sign = -sign) window += sign * kTerms[k] * std::cos(k * x);
        in[i] = window * mono[static_cast<std::size_t>(i)];
    }
    fftw_execute(plan);
    std::vector<double> power(static_cast<std::size_t>(n / 2 + 1));
    for (std::size_t k = 0; k < power.size(); ++k) power[k] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
    return power;
}

}  // namespace

double ToneToRestDb(std::span<const float> mono, double rate, double toneHz) {
    const std::vector<double> power = PowerSpectrum(mono);
    if (power.empty()) return -std::numeric_limits<double>::infinity();
    const int last = static_cast<int>(power.size()) - 1;
    const double expected = toneHz * static_cast<double>(mono.size()) / rate;
    const int reach = std::max(kLobeBins, static_cast<int>(0.02 * expected));
    const int from = std::clamp(static_cast<int>(std::lround(expected)) - reach, kLobeBins, last);
    const int to = std::clamp(static_cast<int>(std::lround(expected)) + reach, kLobeBins, last);
    const int peak = static_cast<int>(std::max_element(power.begin() + from, power.begin() + to + 1) - power.begin());
    double tone = 0, rest = 0;
    for (int k = kLobeBins; k <= last; ++k)
        (std::abs(k - peak) <= kLobeBins ? tone : rest) += power[static_cast<std::size_t>(k)];
    if (tone == 0) return -std::numeric_limits<double>::infinity();  // silence is no tone
    if (rest == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(tone / rest);
}

double DominantFrequency(std::span<const float> mono, double rate) {
    const std::vector<double> power = PowerSpectrum(mono);
    if (power.size() < 2 * kLobeBins) return 0;
    const auto peakAt = std::max_element(power.begin() + kLobeBins, power.end() - 1);
    if (*peakAt == 0) return 0;
    const std::size_t k = static_cast<std::size_t>(peakAt - power.begin());
    // A parabola through the log powers of the peak and its neighbours.
    const double a = std::log(power[k - 1] + 1e-300), b = std::log(power[k]), c = std::log(power[k + 1] + 1e-300);
    const double shift = (a - 2 * b + c) == 0 ? 0 : 0.5 * (a - c) / (a - 2 * b + c);
    return (static_cast<double>(k) + shift) * rate / static_cast<double>(mono.size());
}

double FundamentalFrequency(std::span<const float> mono, double rate, double lowHz, double highHz) {
    constexpr std::size_t kHarmonics = 5;
    const std::vector<double> power = PowerSpectrum(mono);
    const double binHz = rate / static_cast<double>(mono.size());
    const auto from = std::max<std::size_t>(kLobeBins, static_cast<std::size_t>(lowHz / binHz));
    const auto to = static_cast<std::size_t>(highHz / binHz);
    if (power.empty() || kHarmonics * (to + 1) >= power.size()) return 0;
    double best = -std::numeric_limits<double>::infinity();
    std::size_t bestBin = 0;
    for (std::size_t k = from; k <= to; ++k) {
        double score = 0;
        for (std::size_t h = 1; h <= kHarmonics; ++h)
            score += std::log(*std::max_element(power.begin() + static_cast<std::ptrdiff_t>(h * k - h),
                                                power.begin() + static_cast<std::ptrdiff_t>(h * k + h + 1)) + 1e-300);
        if (score > best) best = score, bestBin = k;
    }
    return power[bestBin] == 0 ? 0 : static_cast<double>(bestBin) * binHz;
}

double SpectralCentroid(std::span<const float> mono, double rate) {
    const std::vector<double> power = PowerSpectrum(mono);
    double weighted = 0, total = 0;
    for (std::size_t k = kLobeBins; k < power.size(); ++k) {
        weighted += static_cast<double>(k) * power[k];
        total += power[k];
    }
    if (total == 0) return 0;
    return weighted / total * rate / static_cast<double>(mono.size());
}

double ZeroCrossingFrequency(std::span<const float> mono, double rate) {
    double first = -1, last = -1;
    long periods = -1;
    for (std::size_t i = 1; i < mono.size(); ++i)
        if (mono[i - 1] < 0 && mono[i] >= 0) {
            last = static_cast<double>(i - 1) + mono[i - 1] / (mono[i - 1] - mono[i]);
            if (first < 0) first = last;
            ++periods;
        }
    if (periods < 1) return 0;
    return static_cast<double>(periods) * rate / (last - first);
}

}  // namespace tuvik::test
