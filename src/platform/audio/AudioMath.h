#pragma once
// The arithmetic behind positional sound, kept apart from OpenAL so it can be checked on its
// own: roll-off, Doppler, pitch limits, and how the game's filter settings map onto what
// EFX offers.
#include "platform/core/MathUtil.h"

namespace sky::audio {

/// OpenAL takes any pitch of 0 or more. OpenAL Soft releases differ in how far they
/// resample (older ones stop at 10x), so pitches are held at or below 10 everywhere.
constexpr float kMinPitch = 0.0f;
constexpr float kMaxPitch = 10.0f;
constexpr float kSpeedOfSound = 343.3f;  ///< m/s

float clampPitch(float pitch);

/// Inverse-distance roll-off with the reference distance `minDistance`, clamped to
/// [minDistance, maxDistance] (the sound stops fading beyond maxDistance): min / d.
float rollOff(float distance, float minDistance, float maxDistance);
/// What a listener hears of a source at `distance` with spatial blend `blend`: the 2D part
/// does not fade, the positional part rolls off.
float blendedRollOff(float distance, float minDistance, float maxDistance, float blend);

/// Pitch factor of the Doppler effect, with `level` scaling the effect (0 = none). The
/// velocities are in m/s; `toListener` points from the source to the listener.
float dopplerFactor(const Vec3& toListener, const Vec3& sourceVelocity,
                    const Vec3& listenerVelocity, float level);

/// Magnitude response of a two-pole resonant low-pass at `frequency`.
float lowPassResponse(float cutoff, float q, float frequency);
/// Magnitude response of an EFX low-pass filter with AL_LOWPASS_GAINHF = gainHf: OpenAL
/// Soft makes it a high shelf whose gain at 5 kHz is gainHf (gainHf squared far above).
float efxLowPassResponse(float gainHf, float frequency, float sampleRate);
/// The AL_LOWPASS_GAINHF that stands in for a low-pass at `cutoff` Hz with resonance `q`
/// (EFX has no cut-off frequency of its own): the shelf that removes as much power from the
/// band above twice the cut-off as the low-pass would (cut-offs up to 4 kHz); from 6 kHz up,
/// the shelf closest in dB over 1 - 16 kHz; blended in between.
float efxGainHfForLowPass(float cutoff, float q, float sampleRate = 44100.0f);

/// EFX distortion shapes the signal three times with edge e (k = 2e / (1 - e) each time);
/// a distortion level L means one stage of k = 2L / (1 - L). This gives the edge whose
/// three stages add up to the same drive.
float efxEdgeForDistortionLevel(float level);
/// Two distortions in a row, as one level (their drives add).
float combineDistortionLevels(float a, float b);

/// Engine coordinates (left-handed, +Z forward) to OpenAL's (right-handed, -Z forward).
inline Vec3 toOpenAl(const Vec3& v) {
    return {v.x, v.y, -v.z};
}

}  // namespace sky::audio
