// The two music loops, composed by rule from a seed: chords from a four-bar progression,
// a pad, a bass line, an arpeggio, a melody built from repeated motifs, and drums. Notes
// that ring past the end of the loop carry on at its start, so the loop has no seam.
#include <algorithm>
#include <array>
#include <cmath>

#include "Effects.h"

namespace soundgen {

namespace {

constexpr int kRate = 22050;  // music needs no more, and it halves the files
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};

double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

struct Song {
    double bpm = 120;
    int bars = 16;
    int root = 57;            // MIDI note of the key's tonic
    std::vector<int> chords;  // scale degree of each bar's chord, repeating
    std::uint64_t seed = 1;
};

class Mix {
public:
    Mix(const Song& song)
        : song_(song),
          beat_(60.0 / song.bpm),
          n_(static_cast<std::size_t>(std::lround(song.bars * 4 * 60.0 / song.bpm * kRate))),
          l_(n_, 0.0),
          r_(n_, 0.0),
          echo_(n_, 0.0) {}

    double beat() const { return beat_; }
    /// MIDI note of scale step `step` (0 = tonic, 7 = an octave up) above the key's root.
    int scaleNote(int step, int octave = 0) const {
        int o = static_cast<int>(std::floor(step / 7.0));
        int d = step - o * 7;
        return song_.root + kMinor[static_cast<std::size_t>(d)] + 12 * (o + octave);
    }
    int chordDegree(int bar) const {
        return song_.chords[static_cast<std::size_t>(bar) % song_.chords.size()];
    }

    /// Adds a mono note into the mix at `beats`, panned -1 (left) to 1 (right).
    void add(double beats, const std::vector<double>& note, double gain, double pan,
             double echo = 0.0) {
        auto at = static_cast<std::size_t>(beats * beat_ * kRate) % n_;
        double a = (pan + 1.0) * 0.25 * kPi;
        mixIn(l_, at, note, gain * std::cos(a), true);
        mixIn(r_, at, note, gain * std::sin(a), true);
        if (echo > 0) mixIn(echo_, at, note, gain * echo, true);
    }

    std::vector<double> finish() {
        // A dotted-eighth echo, fed back and wrapped round the loop.
        const auto delay = static_cast<std::size_t>(0.75 * beat_ * kRate);
        std::vector<double> wet(n_, 0.0);
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < n_; ++i)
                wet[i] = echo_[i] + 0.35 * wet[(i + n_ - delay) % n_];
        std::vector<double> out(n_ * 2);
        for (std::size_t i = 0; i < n_; ++i) {
            double w = wet[(i + n_ - delay) % n_];
            out[2 * i] = l_[i] + 0.6 * w;
            out[2 * i + 1] = r_[i] + 0.4 * wet[(i + n_ - delay / 2) % n_];
        }
        normalize(out, 1.0);
        for (double& x : out) x = soft(x, 1.3);
        normalize(out, 0.8);
        return out;
    }

private:
    const Song& song_;
    double beat_;
    std::size_t n_;
    std::vector<double> l_, r_, echo_;
};

// ---- instruments -----------------------------------------------------------------------

std::vector<double> pad(double hz, double seconds, double brightness) {
    std::vector<double> s(static_cast<std::size_t>((seconds + 0.8) * kRate));
    Biquad lp = Biquad::lowPass(kRate, 900.0 + 1400.0 * brightness, 0.8);
    double p1 = 0, p2 = 0.37;
    const double f1 = hz * 1.004, f2 = hz * 0.996;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double x = sawBlep(p1, f1 / kRate) + sawBlep(p2, f2 / kRate);
        p1 += f1 / kRate;
        p2 += f2 / kRate;
        p1 -= std::floor(p1);
        p2 -= std::floor(p2);
        s[i] = lp.process(x) * envelope(t, 0.35, seconds + 0.8, 0.8);
    }
    return s;
}

std::vector<double> bass(double hz, double seconds) {
    std::vector<double> s(static_cast<std::size_t>((seconds + 0.1) * kRate));
    Biquad lp = Biquad::lowPass(kRate, 700.0, 1.2);
    double p = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double x = 0.6 * sawBlep(p, hz / kRate) + std::sin(kTwoPi * p);
        p += hz / kRate;
        p -= std::floor(p);
        double e = envelope(t, 0.005, seconds + 0.1, 0.08) * (0.55 + 0.45 * decay(t, 0.15));
        s[i] = lp.process(x) * e;
    }
    return s;
}

/// A plucked note: bright attack that mellows, for the arpeggio and the melody.
std::vector<double> pluck(double hz, double seconds, double tone) {
    std::vector<double> s(static_cast<std::size_t>((seconds + 0.3) * kRate));
    Biquad lp = Biquad::lowPass(kRate, std::min(9000.0, hz * (3.0 + 5.0 * tone)), 0.9);
    double p = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double x = 0.7 * squareBlep(p, hz / kRate) + 0.5 * std::sin(kTwoPi * p * 2.0);
        p += hz / kRate;
        p -= std::floor(p);
        s[i] = lp.process(x) * envelope(t, 0.004, seconds + 0.3, 0.25) * decay(t, 0.25 + seconds);
    }
    return s;
}

std::vector<double> kick() {
    std::vector<double> s(static_cast<std::size_t>(0.35 * kRate));
    double p = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 45.0 + 110.0 * std::exp(-t / 0.03);
        p += f / kRate;
        s[i] = std::sin(kTwoPi * p) * decay(t, 0.12);
    }
    return s;
}

std::vector<double> snare(Rng& rng) {
    std::vector<double> s(static_cast<std::size_t>(0.25 * kRate));
    Biquad hp = Biquad::highPass(kRate, 1200.0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        s[i] = 0.8 * hp.process(rng.noise()) * decay(t, 0.06) +
               0.5 * std::sin(kTwoPi * 190.0 * t) * decay(t, 0.04);
    }
    return s;
}

std::vector<double> hat(Rng& rng, double tau) {
    std::vector<double> s(static_cast<std::size_t>((tau * 6.0) * kRate));
    Biquad hp = Biquad::highPass(kRate, 6500.0);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = hp.process(rng.noise()) * decay(static_cast<double>(i) / kRate, tau);
    return s;
}

// ---- parts -----------------------------------------------------------------------------

void padPart(Mix& m, int fromBar, int toBar, double gain, double brightness) {
    for (int bar = fromBar; bar < toBar; ++bar) {
        int d = m.chordDegree(bar);
        const double pans[] = {-0.5, 0.1, 0.5};
        for (int k = 0; k < 3; ++k)
            m.add(bar * 4.0, pad(midiHz(m.scaleNote(d + 2 * k)), 4.0 * m.beat(), brightness), gain,
                  pans[k]);
    }
}

void bassPart(Mix& m, int fromBar, int toBar, double gain, int perBar) {
    const double len = 4.0 / perBar;
    for (int bar = fromBar; bar < toBar; ++bar) {
        int d = m.chordDegree(bar);
        for (int k = 0; k < perBar; ++k) {
            // Root, with a fifth on the last note of busy bars to lead on.
            int step = (perBar >= 8 && k == perBar - 1) ? d + 4 : d;
            int octave = (perBar >= 8 && k % 2 == 1) ? -1 : -2;
            m.add(bar * 4.0 + k * len,
                  bass(midiHz(m.scaleNote(step, octave + 1) - 12), len * m.beat() * 0.9), gain,
                  0.0);
        }
    }
}

void arpPart(Mix& m, int fromBar, int toBar, double gain, int perBeat, double tone) {
    static const int kPattern[] = {0, 2, 4, 7, 4, 2, 0, 4};
    const double len = 1.0 / perBeat;
    for (int bar = fromBar; bar < toBar; ++bar) {
        int d = m.chordDegree(bar);
        for (int k = 0; k < 4 * perBeat; ++k) {
            int step = d + kPattern[k % 8];
            m.add(bar * 4.0 + k * len, pluck(midiHz(m.scaleNote(step, 1)), len * m.beat(), tone),
                  gain * (k % perBeat == 0 ? 1.0 : 0.7), (k % 2 ? 0.35 : -0.35), 0.25);
        }
    }
}

/// A melody of four-bar phrases. Each phrase's rhythm and contour come from a motif that
/// repeats (A A' B A), so it sounds composed rather than random.
void melodyPart(Mix& m, Rng& rng, int fromBar, int toBar, double gain, double tone) {
    struct Note {
        double beat, length;
        int step;
    };
    static const double kRhythms[][6] = {{0, 1, 1.5, 2, 3, -1},
                                         {0, 0.5, 1, 2, 2.5, 3},
                                         {0, 1.5, 2, 3, -1, -1},
                                         {0, 0.75, 1.5, 2, 3, 3.5}};
    auto motif = [&]() {
        std::vector<Note> notes;
        for (int bar = 0; bar < 4; ++bar) {
            const double* r = kRhythms[rng.below(4)];
            int count = 0;
            while (count < 6 && r[count] >= 0) ++count;
            int step = rng.below(5);
            for (int k = 0; k < count; ++k) {
                double end = k + 1 < count ? r[k + 1] : 4.0;
                step = std::clamp(step + rng.below(5) - 2, -2, 8);
                notes.push_back({bar * 4.0 + r[k], end - r[k], step});
            }
        }
        return notes;
    };
    const std::vector<Note> a = motif(), b = motif();
    for (int phrase = 0; fromBar + phrase * 4 < toBar; ++phrase) {
        const std::vector<Note>& src = (phrase % 4 == 2) ? b : a;
        const int start = fromBar + phrase * 4;
        for (const Note& n : src) {
            int bar = start + static_cast<int>(n.beat / 4.0);
            if (bar >= toBar) break;
            int d = m.chordDegree(bar);
            int step = n.step;
            // Strong beats land on a tone of the chord under them.
            if (std::fmod(n.beat, 2.0) < 1e-9) {
                int best = d, bestGap = 99;
                for (int c : {d, d + 2, d + 4, d + 7, d + 9}) {
                    if (std::abs(c - step) < bestGap) bestGap = std::abs(c - step), best = c;
                }
                step = best;
            }
            if (phrase % 4 == 1 && n.beat >= 14.0) step = d;  // A' comes home
            m.add(start * 4.0 + n.beat,
                  pluck(midiHz(m.scaleNote(step, 1)), n.length * m.beat() * 0.95, tone), gain, 0.1,
                  0.45);
        }
    }
}

void drumPart(Mix& m, Rng& rng, int fromBar, int toBar, double gain, bool fourOnFloor,
              int hatsPerBeat) {
    const std::vector<double> k = kick();
    for (int bar = fromBar; bar < toBar; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            double at = bar * 4.0 + beat;
            if (fourOnFloor || beat % 2 == 0) m.add(at, k, gain, 0.0);
            if (!fourOnFloor && beat == 1 && bar % 2 == 1) m.add(at + 0.5, k, gain * 0.7, 0.0);
            if (beat % 2 == 1) m.add(at, snare(rng), gain * (fourOnFloor ? 0.7 : 0.45), 0.1);
            for (int h = 0; h < hatsPerBeat; ++h)
                m.add(at + static_cast<double>(h) / hatsPerBeat, hat(rng, h == 0 ? 0.03 : 0.015),
                      gain * (h == 0 ? 0.3 : 0.2), 0.4);
        }
    }
}

}  // namespace

// Calm and open: A minor at 96 beats a minute, 24 bars (60 s). Pad and arpeggio from the
// start, bass and light drums from bar 5, the melody from bar 9.
Clip menuMusic() {
    Song song{96.0, 24, 57, {0, 5, 2, 6}, 301};
    Rng rng(song.seed);
    Mix m(song);
    padPart(m, 0, 24, 0.10, 0.3);
    arpPart(m, 0, 24, 0.10, 2, 0.4);
    bassPart(m, 4, 24, 0.30, 2);
    drumPart(m, rng, 4, 24, 0.45, false, 2);
    melodyPart(m, rng, 8, 24, 0.20, 0.5);
    return Clip{"menu_music", kRate, 2, m.finish()};
}

// Driving: E minor at 128 beats a minute, 48 bars (90 s). Intro of drums and bass, a main
// part with pad and melody, a break of pad and arpeggio, then everything together.
Clip levelMusic() {
    Song song{128.0, 48, 52, {0, 5, 2, 6}, 401};
    Rng rng(song.seed);
    Mix m(song);
    drumPart(m, rng, 0, 24, 0.55, true, 4);
    bassPart(m, 0, 24, 0.32, 8);
    padPart(m, 8, 48, 0.08, 0.5);
    melodyPart(m, rng, 8, 24, 0.20, 0.7);
    arpPart(m, 24, 32, 0.11, 4, 0.6);
    drumPart(m, rng, 28, 32, 0.35, false, 2);
    drumPart(m, rng, 32, 48, 0.55, true, 4);
    bassPart(m, 32, 48, 0.32, 8);
    arpPart(m, 32, 48, 0.07, 2, 0.5);
    melodyPart(m, rng, 32, 48, 0.22, 0.8);
    return Clip{"level_music", kRate, 2, m.finish()};
}

}  // namespace soundgen
