#pragma once
// The game's sound effects, each made from scratch by a seeded recipe. Loops ("_loop",
// "_roll", "_skid", "tyre_squeal", "reverse_siren", "blinker_tick") join end to start
// without a click; the rest are one-shots that start and end in silence.
#include <string>
#include <vector>

#include "Synth.h"

namespace soundgen {

struct Clip {
    std::string name;
    int rate = 44100;
    int channels = 1;
    std::vector<double> samples;  ///< interleaved
};

Clip engineLoop();
Clip horn();
Clip reverseSiren();
Clip blinkerTick();
Clip handbrake();
Clip airBrake();
Clip wheelKnock();
Clip collision(int which);  ///< 1 - 3
Clip windLoop();
Clip tyreSqueal();
Clip roll(const std::string& ground);  ///< "asphalt", "gravel", "grass"
Clip skid(const std::string& ground);
Clip buttonClick();
Clip applause();
Clip carouselRoll();

Clip menuMusic();
Clip levelMusic();

}  // namespace soundgen
