#pragma once
// Measurements on recorded sound, for the audio tests: loudness, the strength of one
// frequency, loudness above a frequency, and the pitch of a pure tone.
#include <cstddef>
#include <vector>

namespace sky::test {

/// The part of `s` from the first to the last sample above `threshold`, with `trim` of
/// its length cut from each end (so fades and edges do not count).
std::vector<float> soundingPart(const std::vector<float>& s, float threshold, double trim);
float rms(const std::vector<float>& s);
/// Amplitude of the `hz` component (Goertzel over the whole buffer, Hann window).
float toneAmplitude(const std::vector<float>& s, double hz, int rate);
/// RMS after a steep high-pass at `hz` (four cascaded two-pole sections).
float rmsAbove(const std::vector<float>& s, double hz, int rate);
/// Energy (mean square) between `lo` and `hi` Hz, from Hann-windowed 4096-point spectra.
double bandEnergy(const std::vector<float>& s, double lo, double hi, int rate);
/// Frequency of a steady tone from its rising zero crossings.
double zeroCrossingFrequency(const std::vector<float>& s, int rate);
float decibels(float ratio);

}  // namespace sky::test
