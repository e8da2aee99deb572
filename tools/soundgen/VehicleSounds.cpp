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

// One second of a four-cylinder note at 40 firings a second. Every partial is a whole number
// of hertz, so the second loops exactly; partials stop at 5.5 kHz so that played 3.5 times
// faster nothing folds back, and the body of the sound sits in harmonics 2 - 20 so it keeps
// its weight when played at half speed.
Clip engineLoop() {
    Rng rng(11);
    Buffer b(kRate, 1.0);
    const double f0 = 40.0;
    for (int k = 1; f0 * k <= 5500.0; ++k) {
        const double f = f0 * k;
        // Exhaust resonances near 120 Hz and 700 Hz, a gentle roll-off above.
        double formant = 1.0 / (1.0 + std::pow((f - 120.0) / 90.0, 2.0)) +
                         0.5 / (1.0 + std::pow((f - 700.0) / 260.0, 2.0));
        double amp = (0.25 + formant) / std::pow(k, 0.9);
        double phase = rng.range(0.0, kTwoPi);
        for (std::size_t i = 0; i < b.size(); ++i)
            b.s[i] += amp * std::sin(kTwoPi * f * static_cast<double>(i) / kRate + phase);
    }
    // Half orders: the cylinders do not fire quite alike, which gives the lumpy beat.
    for (int k = 1; k < 40; k += 2) {
        const double f = f0 * 0.5 * k;
        double amp = 0.18 / k;
        double phase = rng.range(0.0, kTwoPi);
        for (std::size_t i = 0; i < b.size(); ++i)
            b.s[i] += amp * std::sin(kTwoPi * f * static_cast<double>(i) / kRate + phase);
    }
    // Combustion roar: band-passed noise pulsing with each firing.
    std::vector<double> roar = loopedNoise(b.size(), rng, Biquad::bandPass(kRate, 1400.0, 0.8));
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double pulse = std::pow(0.5 + 0.5 * std::cos(kTwoPi * f0 * t), 4.0);
        b.s[i] += 0.35 * roar[i] * pulse;
    }
    normalize(b.s, 1.0);
    for (double& x : b.s) x = soft(x, 1.6);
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

/// A rubber squeal: a wavering tone with its harmonics over a hiss. Every wobble is a
/// whole number of cycles in the loop, so the phase closes.
Clip squeal(std::string name, double base, double noiseAmount, std::uint64_t seed) {
    Rng rng(seed);
    Buffer b(kRate, 2.0);
    std::vector<double> hiss = loopedNoise(b.size(), rng, Biquad::bandPass(kRate, base * 1.8, 1.2));
    double phase = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = base + 40.0 * std::sin(kTwoPi * 7.0 * t) + 70.0 * std::sin(kTwoPi * 0.5 * t) +
                   25.0 * std::sin(kTwoPi * 13.0 * t + 0.3);
        phase += f / kRate;
        double p = kTwoPi * phase;
        double amp = 0.8 + 0.2 * std::sin(kTwoPi * 3.0 * t);
        b.s[i] = amp * (std::sin(p) + 0.35 * std::sin(2 * p) + 0.15 * std::sin(3 * p)) +
                 noiseAmount * hiss[i];
    }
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
