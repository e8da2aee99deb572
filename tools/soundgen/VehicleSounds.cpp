// The car's sounds: engine, horn, warnings, brakes, knocks, crashes, wind and tyres.
#include <algorithm>
#include <cmath>

#include "Effects.h"

namespace soundgen {

namespace {

constexpr int kRate = 44100;

Clip mono(std::string name, Buffer b, double peak) {
    normalize(b.s, peak);
    return Clip{std::move(name), b.rate, 1, std::move(b.s)};
}

/// White noise through a filter, seamless when looped.
std::vector<double> loopedNoise(std::size_t n, Rng& rng, Biquad filter) {
    std::vector<double> s(n);
    for (double& x : s) x = rng.noise();
    filterLooped(s, filter);
    return s;
}

/// A decaying burst of band-passed noise (a click, a grain of gravel, a clap).
std::vector<double> burst(Rng& rng, double seconds, double tau, double freq, double q) {
    std::vector<double> g(static_cast<std::size_t>(seconds * kRate));
    Biquad bp = Biquad::bandPass(kRate, freq, q);
    for (std::size_t i = 0; i < g.size(); ++i)
        g[i] = bp.process(rng.noise()) * decay(static_cast<double>(i) / kRate, tau);
    return g;
}

/// A struck, ringing partial.
void addPartial(std::vector<double>& s, double freq, double amp, double tau, double start,
                double phase = 0.0) {
    const auto first = static_cast<std::size_t>(start * kRate);
    for (std::size_t i = first; i < s.size(); ++i) {
        double t = static_cast<double>(i - first) / kRate;
        double e = decay(t, tau);
        if (e < 1e-4) break;
        s[i] += amp * e * std::sin(kTwoPi * freq * t + phase);
    }
}

}  // namespace

/// A sum of decaying resonances: the ring of the exhaust after one cylinder's pulse.
struct Ring {
    double freq;  ///< Hz
    double tau;   ///< s
    double amp;
};

// Two seconds of a four-cylinder engine built firing by firing, as an exhaust hears it: 48
// firings a second (so at the game's idle pitch, 0.85, about 41, and at its top, 3.5, about
// 170), each a pressure kick that rings the pipe's resonances, with a burst of combustion
// noise on top. No two firings are alike: each cylinder has its own strength, and every
// firing wanders a little in strength and timing, as real combustion does; that unevenness
// is what makes the note an engine rather than a buzz. The cylinders' differences also put
// energy on the quarter and half orders (the 12 Hz beat of the engine's cycle), the lumpy
// idle. The whole is held below 5.5 kHz so that played 3.5 times faster nothing folds back
// above the output's top, and it loops seamlessly (96 firings, wrapped round the end).
Clip engineLoop() {
    Rng rng(11);
    Buffer b(kRate, 2.0);
    constexpr double f0 = 48.0;
    const int firings = static_cast<int>(f0 * b.seconds());
    const double period = 1.0 / f0;
    // The cylinders in firing order: no two fill and burn quite alike.
    const double cylinder[4] = {1.0, 0.75, 1.15, 0.88};
    // The exhaust's resonances, struck by every pulse: they shape the harmonics into the
    // note's colour (the low ones give it weight, the upper ones its rasp).
    const Ring rings[] = {
        {130.0, 0.010, 0.8},
        {430.0, 0.004, 0.5},
        {1100.0, 0.0018, 0.35},
        {2400.0, 0.0009, 0.2},
    };
    // One pulse, shaped once, struck at every firing with its own strength and timing: a
    // sharp one-sided kick of pressure and the rings it sets off.
    std::vector<double> pulse(static_cast<std::size_t>(0.06 * kRate));
    for (std::size_t i = 0; i < pulse.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = decay(t, 0.0025);
        for (const Ring& r : rings) v += r.amp * decay(t, r.tau) * std::sin(kTwoPi * r.freq * t);
        // A quick rise, so the kick has no click.
        pulse[i] = v * std::min(1.0, t / 0.0006);
    }
    Biquad roarBand = Biquad::bandPass(kRate, 1700.0, 0.9);
    for (int n = 0; n < firings; ++n) {
        const double strength =
            cylinder[n % 4] * (1.0 + 0.15 * (rng.uniform() + rng.uniform() - 1.0));
        const double jitter = 0.025 * period * (rng.uniform() - 0.5);
        const double at = n * period + jitter;
        const auto start =
            static_cast<std::size_t>(std::fmod(at + b.seconds(), b.seconds()) * kRate);
        mixIn(b.s, start, pulse, strength, true);
        // Combustion noise: a short bright burst riding on the kick.
        std::vector<double> burstNoise(static_cast<std::size_t>(0.012 * kRate));
        for (std::size_t i = 0; i < burstNoise.size(); ++i)
            burstNoise[i] =
                roarBand.process(rng.noise()) * decay(static_cast<double>(i) / kRate, 0.0025);
        mixIn(b.s, start, burstNoise, 0.5 * strength, true);
    }
    // Valves and chains: a faint ticking hiss that pulses with the firings.
    std::vector<double> mech = loopedNoise(b.size(), rng, Biquad::bandPass(kRate, 3200.0, 1.5));
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double tick = std::pow(0.5 + 0.5 * std::cos(kTwoPi * f0 * 2.0 * t), 6.0);
        b.s[i] += 0.04 * mech[i] * (0.4 + tick);
    }
    normalize(b.s, 1.0);
    for (double& x : b.s) x = soft(x, 1.3);
    // Nothing above 5.5 kHz: four low-pass sections, run round the loop so it still joins.
    for (int k = 0; k < 4; ++k) {
        Biquad lp = Biquad::lowPass(kRate, 5500.0, 0.7071);
        filterLooped(b.s, lp);
    }
    // The pulses' lowest part sits below the note; a gentle high-pass keeps it off the
    // speakers without thinning the note.
    Biquad hp = Biquad::highPass(kRate, 25.0, 0.7071);
    filterLooped(b.s, hp);
    return mono("engine_loop", std::move(b), 0.8);
}

// Two brassy tones a major third apart (420 and 525 Hz), as car horns are tuned.
Clip horn() {
    Buffer b(kRate, 0.7);
    Biquad body = Biquad::bandPass(kRate, 2200.0, 1.2);
    Biquad top = Biquad::lowPass(kRate, 4500.0);
    double p1 = 0, p2 = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f1 = 420.0, f2 = 525.0;
        double x = squareBlep(p1, f1 / kRate) + 0.8 * squareBlep(p2, f2 / kRate);
        p1 += f1 / kRate;
        p2 += f2 / kRate;
        p1 -= std::floor(p1);
        p2 -= std::floor(p2);
        double y = 0.6 * x + 1.6 * body.process(x);
        b.s[i] = top.process(soft(y, 1.5)) * envelope(t, 0.012, b.seconds(), 0.05);
    }
    return mono("horn", std::move(b), 0.85);
}

// A truck-style reversing beeper: 1 kHz for 0.45 s, then silence, once a second.
Clip reverseSiren() {
    Buffer b(kRate, 1.0);
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double e = envelope(t, 0.006, 0.45, 0.01);
        b.s[i] = e * (std::sin(kTwoPi * 1000.0 * t) + 0.3 * std::sin(kTwoPi * 3000.0 * t) +
                      0.1 * std::sin(kTwoPi * 5000.0 * t));
    }
    return mono("reverse_siren", std::move(b), 0.7);
}

// The relay of an indicator: a bright tick and a duller tock, 0.4 s apart.
Clip blinkerTick() {
    Rng rng(23);
    Buffer b(kRate, 0.8);
    auto click = [&](double at, double bright) {
        addPartial(b.s, 3100.0 * bright, 0.7, 0.006, at);
        addPartial(b.s, 1250.0 * bright, 0.5, 0.012, at, 0.7);
        addPartial(b.s, 420.0, 0.25, 0.02, at, 1.3);
        mixIn(b.s, static_cast<std::size_t>(at * kRate),
              burst(rng, 0.01, 0.0015, 4000.0 * bright, 0.7), 0.6, true);
    };
    click(0.0, 1.0);
    click(0.4, 0.8);
    return mono("blinker_tick", std::move(b), 0.6);
}

// A lever pulled over its ratchet: quickening clicks over a short creak.
Clip handbrake() {
    Rng rng(31);
    Buffer b(kRate, 0.55);
    double at = 0.02;
    for (int i = 0; i < 8; ++i) {
        mixIn(b.s, static_cast<std::size_t>(at * kRate), burst(rng, 0.015, 0.002, 3600.0, 2.0),
              0.9 - 0.04 * i, false);
        addPartial(b.s, 1850.0 + 40.0 * i, 0.25, 0.008, at);
        at += 0.055 - 0.004 * i;
    }
    Biquad creakFilter = Biquad::bandPass(kRate, 650.0, 3.0);
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 95.0 + 12.0 * std::sin(kTwoPi * 9.0 * t);
        phase += f / kRate;
        phase -= std::floor(phase);
        b.s[i] +=
            0.35 * creakFilter.process(sawBlep(phase, f / kRate)) * envelope(t, 0.05, 0.45, 0.1);
    }
    fadeEnds(b.s, kRate, 0.001, 0.02);
    return mono("handbrake", std::move(b), 0.8);
}

// Compressed air let out of a brake valve: a click, then a hiss that dies away.
Clip airBrake() {
    Rng rng(41);
    Buffer b(kRate, 1.3);
    Biquad hp = Biquad::highPass(kRate, 2000.0);
    Biquad bp = Biquad::bandPass(kRate, 5500.0, 0.9);
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double n = rng.noise();
        double e = std::min(1.0, t / 0.015) * (t < 0.12 ? 1.0 : decay(t - 0.12, 0.32));
        b.s[i] = (0.5 * hp.process(n) + bp.process(n)) * e;
    }
    mixIn(b.s, 0, burst(rng, 0.02, 0.003, 1800.0, 1.5), 3.0, false);
    fadeEnds(b.s, kRate, 0.0005, 0.05);
    return mono("air_brake", std::move(b), 0.8);
}

// A wheel dropping onto its bump stop: a falling thud with a short rattle.
Clip wheelKnock() {
    Rng rng(53);
    Buffer b(kRate, 0.35);
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 55.0 + 65.0 * std::exp(-t / 0.04);
        phase += f / kRate;
        b.s[i] = std::sin(kTwoPi * phase) * decay(t, 0.07);
    }
    std::vector<double> thump(static_cast<std::size_t>(0.08 * kRate));
    Biquad lp = Biquad::lowPass(kRate, 900.0);
    for (std::size_t i = 0; i < thump.size(); ++i)
        thump[i] = lp.process(rng.noise()) * decay(static_cast<double>(i) / kRate, 0.012);
    mixIn(b.s, 0, thump, 1.2, false);
    addPartial(b.s, 340.0, 0.2, 0.03, 0.004);
    addPartial(b.s, 790.0, 0.12, 0.02, 0.006);
    fadeEnds(b.s, kRate, 0.0005, 0.03);
    return mono("wheel_knock", std::move(b), 0.9);
}

// Three different crashes: a hard metal hit, a heavy thud with falling debris, and a
// bang followed by scraping.
Clip collision(int which) {
    Rng rng(100 + static_cast<std::uint64_t>(which));
    const double length = which == 3 ? 0.9 : 0.7;
    Buffer b(kRate, length);
    // Low body thump, common to all.
    const double thudF = which == 2 ? 48.0 : 70.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        b.s[i] = (which == 2 ? 1.4 : 0.8) *
                 std::sin(kTwoPi * thudF * t * (1.0 + 0.5 * decay(t, 0.03))) *
                 decay(t, which == 2 ? 0.12 : 0.07);
    }
    // Crunch: broadband noise.
    Biquad lp = Biquad::lowPass(kRate, which == 2 ? 1800.0 : 4500.0);
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        b.s[i] += lp.process(rng.noise()) * decay(t, which == 1 ? 0.09 : 0.06) * 0.9;
    }
    // Panels ringing: inharmonic partials.
    const int partials = which == 1 ? 14 : 6;
    for (int k = 0; k < partials; ++k)
        addPartial(b.s, rng.range(250.0, 3800.0), rng.range(0.05, 0.2), rng.range(0.04, 0.3),
                   rng.range(0.0, 0.01), rng.range(0.0, kTwoPi));
    if (which == 2) {
        // Bits of glass and plastic landing afterwards.
        for (int k = 0; k < 28; ++k) {
            double at = 0.08 + std::pow(rng.uniform(), 1.6) * 0.5;
            mixIn(b.s, static_cast<std::size_t>(at * kRate),
                  burst(rng, 0.03, 0.004, rng.range(3000.0, 8000.0), 6.0),
                  rng.range(0.3, 1.0) * (1.0 - at), false);
        }
    }
    if (which == 3) {
        // Metal dragged along the road after the hit.
        Biquad scrape = Biquad::bandPass(kRate, 1600.0, 2.5);
        for (std::size_t i = 0; i < b.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            double wobble = 0.6 + 0.4 * std::sin(kTwoPi * 23.0 * t) * std::sin(kTwoPi * 3.0 * t);
            b.s[i] +=
                1.3 * scrape.process(rng.noise()) * wobble * envelope(t - 0.08, 0.05, 0.75, 0.3);
        }
    }
    for (double& x : b.s) x = soft(x, 1.4);
    fadeEnds(b.s, kRate, 0.0005, 0.05);
    return mono("collision_" + std::to_string(which), std::move(b), 0.95);
}

// Air rushing past: a low roar and a thinner whistle, swelling in slow gusts. Four seconds
// with gusts of whole cycles, so it loops.
Clip windLoop() {
    Rng rng(61);
    Buffer b(kRate, 4.0);
    std::vector<double> low = loopedNoise(b.size(), rng, Biquad::bandPass(kRate, 380.0, 0.6));
    std::vector<double> high = loopedNoise(b.size(), rng, Biquad::bandPass(kRate, 2100.0, 1.5));
    for (std::size_t i = 0; i < b.size(); ++i) {
        double u = static_cast<double>(i) / static_cast<double>(b.size());
        double gust = 0.7 + 0.2 * std::sin(kTwoPi * u + 0.4) + 0.1 * std::sin(kTwoPi * 3.0 * u);
        double whistle = 0.5 + 0.5 * std::sin(kTwoPi * 2.0 * u + 1.1);
        b.s[i] = gust * (low[i] + 0.35 * whistle * high[i]);
    }
    return mono("wind_loop", std::move(b), 0.75);
}

namespace {

/// Smooth random wandering round 0 (about -1 … 1) that joins end to start: noise through
/// a low-pass run round the loop, scaled to its own peak.
std::vector<double> wander(std::size_t n, Rng& rng, double hz) {
    std::vector<double> w(n);
    for (double& x : w) x = rng.noise();
    for (int k = 0; k < 2; ++k) {
        Biquad lp = Biquad::lowPass(kRate, hz, 0.7071);
        filterLooped(w, lp);
    }
    normalize(w, 1.0);
    return w;
}

/// A rubber squeal. A tyre sliding on a dry road sticks and slips many times a second, and
/// each slip sets the tread ringing: a tone near `base` that never holds still (it drifts
/// by up to a tenth and flutters faster), with a rough chatter in its loudness, a stack of
/// harmonics above it and a hiss of rubber under it. The wandering is random but smooth and
/// joins end to start; the tone's phase is made to close over the loop by rounding its
/// cycle count, so the loop has no seam.
Clip squeal(std::string name, double base, double noiseAmount, std::uint64_t seed) {
    Rng rng(seed);
    Buffer b(kRate, 2.0);
    const std::size_t n = b.size();
    const std::vector<double> slow = wander(n, rng, 3.0);      // the pitch drifting
    const std::vector<double> flutter = wander(n, rng, 40.0);  // stick-slip, fast
    const std::vector<double> chatter = wander(n, rng, 55.0);  // the loudness shaking
    std::vector<double> freq(n);
    double cycles = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        freq[i] = base * (1.0 + 0.12 * slow[i] + 0.035 * flutter[i]);
        cycles += freq[i] / kRate;
    }
    const double close = std::round(cycles) / cycles;
    std::vector<double> hiss = loopedNoise(n, rng, Biquad::bandPass(kRate, base * 2.6, 0.8));
    const double partials[] = {1.0, 0.55, 0.42, 0.22, 0.16, 0.08};
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        phase += freq[i] * close / kRate;
        phase -= std::floor(phase);
        double tone = 0.0;
        for (int k = 0; k < 6; ++k)
            tone += partials[k] * std::sin(kTwoPi * (k + 1) * phase + 0.7 * k);
        const double rough = 0.7 + 0.3 * chatter[i];
        b.s[i] = rough * tone + noiseAmount * (0.6 + 0.4 * chatter[i]) * hiss[i];
    }
    // Rubber does not ring far above 7 kHz.
    Biquad lp = Biquad::lowPass(kRate, 7000.0, 0.7071);
    filterLooped(b.s, lp);
    return mono(std::move(name), std::move(b), 0.7);
}

/// Gravel: many small stones struck at random, on a rumble.
Buffer crunch(std::uint64_t seed, double grainsPerSecond, double rumble, double brightness) {
    Rng rng(seed);
    Buffer b(kRate, 2.0);
    std::vector<double> base = loopedNoise(b.size(), rng, Biquad::lowPass(kRate, 350.0));
    for (std::size_t i = 0; i < b.size(); ++i) b.s[i] = rumble * base[i];
    const int grains = static_cast<int>(grainsPerSecond * b.seconds());
    for (int k = 0; k < grains; ++k) {
        auto at = static_cast<std::size_t>(rng.uniform() * static_cast<double>(b.size()));
        mixIn(b.s, at,
              burst(rng, 0.012, rng.range(0.001, 0.003), rng.range(900.0, 3500.0) * brightness,
                    rng.range(1.0, 4.0)),
              rng.range(0.2, 1.0), true);
    }
    return b;
}

}  // namespace

Clip tyreSqueal() {
    return squeal("tyre_squeal", 1050.0, 0.5, 71);
}

// Rolling: asphalt is a smooth roar pulsing with the tread, gravel a bed of crunches,
// grass a soft swish with the odd stalk.
Clip roll(const std::string& ground) {
    const std::string name = ground + "_roll";
    Rng rng(ground == "asphalt" ? 83 : 87);
    if (ground == "gravel") return mono(name, crunch(81, 160.0, 1.2, 1.0), 0.7);
    Buffer b(kRate, 2.0);
    if (ground == "asphalt") {
        std::vector<double> roar = loopedNoise(b.size(), rng, Biquad::lowPass(kRate, 480.0, 0.9));
        std::vector<double> sing = loopedNoise(b.size(), rng, Biquad::bandPass(kRate, 950.0, 2.0));
        for (std::size_t i = 0; i < b.size(); ++i) {
            double u = static_cast<double>(i) / static_cast<double>(b.size());
            double tread = 0.85 + 0.15 * std::sin(kTwoPi * 12.0 * u);
            b.s[i] = tread * (roar[i] + 0.25 * sing[i]);
        }
    } else {
        std::vector<double> swish =
            loopedNoise(b.size(), rng, Biquad::bandPass(kRate, 1500.0, 0.7));
        std::vector<double> body = loopedNoise(b.size(), rng, Biquad::lowPass(kRate, 250.0));
        for (std::size_t i = 0; i < b.size(); ++i) {
            double u = static_cast<double>(i) / static_cast<double>(b.size());
            double swell =
                0.6 + 0.25 * std::sin(kTwoPi * 3.0 * u) + 0.15 * std::sin(kTwoPi * 7.0 * u + 2.0);
            b.s[i] = swell * swish[i] + 0.6 * body[i];
        }
        for (int k = 0; k < 30; ++k)
            mixIn(b.s, static_cast<std::size_t>(rng.uniform() * static_cast<double>(b.size())),
                  burst(rng, 0.03, 0.008, rng.range(700.0, 1800.0), 1.5), 0.4, true);
    }
    return mono(name, std::move(b), 0.6);
}

Clip skid(const std::string& ground) {
    const std::string name = ground + "_skid";
    if (ground == "asphalt") return squeal(name, 1320.0, 0.8, 91);
    if (ground == "gravel") {
        // Sliding on stones: a dense, bright scatter over a wash of noise.
        Buffer b = crunch(93, 900.0, 0.6, 1.4);
        Rng rng(94);
        std::vector<double> wash = loopedNoise(b.size(), rng, Biquad::bandPass(kRate, 2500.0, 0.7));
        for (std::size_t i = 0; i < b.size(); ++i) b.s[i] += 0.5 * wash[i];
        return mono(name, std::move(b), 0.75);
    }
    // Grass: turf torn in strokes, a throaty swish rising and falling four times a loop.
    Rng rng(97);
    Buffer b(kRate, 2.0);
    std::vector<double> tear = loopedNoise(b.size(), rng, Biquad::bandPass(kRate, 900.0, 1.0));
    std::vector<double> hiss = loopedNoise(b.size(), rng, Biquad::highPass(kRate, 3000.0));
    for (std::size_t i = 0; i < b.size(); ++i) {
        double u = static_cast<double>(i) / static_cast<double>(b.size());
        double strokes = 0.55 + 0.45 * std::pow(std::sin(kPi * 4.0 * u), 2.0);
        b.s[i] = strokes * (tear[i] + 0.2 * hiss[i]);
    }
    return mono(name, std::move(b), 0.7);
}

}  // namespace soundgen
