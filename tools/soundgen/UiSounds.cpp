// Interface sounds: the button click, the applause at the finish, the carousel's roll.
#include <algorithm>
#include <cmath>

#include "Effects.h"

namespace soundgen {

namespace {
constexpr int kRate = 44100;
}

// A short, dry plastic click: two bright partials and a touch of body.
Clip buttonClick() {
    Rng rng(201);
    Buffer b(kRate, 0.06);
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        b.s[i] = 0.8 * std::sin(kTwoPi * 2600.0 * t) * decay(t, 0.004) +
                 0.4 * std::sin(kTwoPi * 5200.0 * t + 0.5) * decay(t, 0.0025) +
                 0.3 * std::sin(kTwoPi * 220.0 * t) * decay(t, 0.012) +
                 0.3 * rng.noise() * decay(t, 0.0015);
    }
    fadeEnds(b.s, kRate, 0.0003, 0.01);
    normalize(b.s, 0.8);
    return Clip{"button_click", kRate, 1, std::move(b.s)};
}

// A small crowd clapping: forty people, each at their own pace and pitch of hand, swelling
// in and dying away over four seconds. Stereo, people spread across the field.
Clip applause() {
    Rng rng(211);
    const double length = 4.0;
    const auto n = static_cast<std::size_t>(length * kRate);
    std::vector<double> left(n, 0.0), right(n, 0.0);
    for (int person = 0; person < 40; ++person) {
        double rate = rng.range(3.2, 5.2);  // claps per second
        double pan = rng.uniform();
        double tone = rng.range(900.0, 2600.0);
        double loud = rng.range(0.4, 1.0);
        double start = rng.range(0.0, 0.35);
        double stop = rng.range(2.6, 3.9);
        for (double t = start; t < stop; t += (1.0 / rate) * rng.range(0.9, 1.1)) {
            std::vector<double> clap(static_cast<std::size_t>(0.03 * kRate));
            Biquad bp = Biquad::bandPass(kRate, tone * rng.range(0.9, 1.1), 1.3);
            for (std::size_t i = 0; i < clap.size(); ++i)
                clap[i] = bp.process(rng.noise()) * decay(static_cast<double>(i) / kRate, 0.004);
            double fade = std::min(1.0, (stop - t) / 0.6);
            auto at = static_cast<std::size_t>(t * kRate);
            mixIn(left, at, clap, loud * fade * std::sqrt(1.0 - pan), false);
            mixIn(right, at, clap, loud * fade * std::sqrt(pan), false);
        }
    }
    std::vector<double> out(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    normalize(out, 0.85);
    return Clip{"applause", kRate, 2, std::move(out)};
}

// The level carousel sliding a page: a quick rising whoosh ending on a soft detent tick.
Clip carouselRoll() {
    Rng rng(221);
    Buffer b(kRate, 0.3);
    double prev = 0.0;
    Biquad bp = Biquad::bandPass(kRate, 700.0, 2.0);
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 700.0 + 2600.0 * (t / 0.3);
        if (i % 32 == 0) bp.retune(Biquad::bandPass(kRate, f, 2.0));
        double x = bp.process(rng.noise());
        prev = 0.7 * prev + 0.3 * x;
        b.s[i] = prev * std::sin(kPi * std::min(1.0, t / 0.24));
    }
    for (std::size_t i = static_cast<std::size_t>(0.22 * kRate); i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate - 0.22;
        b.s[i] += 0.25 * std::sin(kTwoPi * 1900.0 * t) * decay(t, 0.006);
    }
    fadeEnds(b.s, kRate, 0.002, 0.02);
    normalize(b.s, 0.7);
    return Clip{"carousel_roll", kRate, 1, std::move(b.s)};
}

}  // namespace soundgen
