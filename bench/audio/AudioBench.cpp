// The per-frame cost of the audio side: moving, re-pitching and re-levelling playing
// positional sources, then the audio system's update (roll-off, direction, Doppler, voice
// choice and the OpenAL calls for what changed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace {

using namespace sky;

// Sets up a listener and `count` looping sources sharing one clip, untimed. Each timed iteration
// is then one frame: three setter calls per source and a single update of the audio system.
void updateSources(benchmark::State& state, bool silent) {
    // The final 0 keeps a driver already chosen in the environment. This has to come before the
    // audio system is added, as OpenAL Soft reads the variable when it starts up.
    setenv("ALSOFT_DRIVERS", "null", 0);  // a working device with no sound card
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    AudioOptions options;
    options.noSound = silent;
    auto& audio = engine.addSystem<AudioSystem>(options);
    engine.createObject("Ears").addComponent<AudioListener>();
    std::vector<std::int16_t> pcm(22050);
    // The peak of 8000 stays well inside the 16-bit limit of 32767, so the cast cannot overflow.
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(8000.0 * std::sin(0.05 * static_cast<double>(i)));
    auto clip = AudioClip::fromPcm("hum", pcm, 1, 22050);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < count; ++i) {
        GameObject& o = engine.createObject("s");
        auto& s = o.addComponent<AudioSource>();
        s.setClip(clip);
        // The clip is short and the run may last any number of frames, so looping keeps the
        // sources from running out.
        s.setLoop(true);
        s.setSpatialBlend(1.0f);
        s.setMinDistance(5.0f);
        s.play();
        sources.push_back(&s);
    }
    double t = 0.0;
    for (auto _ : state) {
        t += 1.0 / 60.0;
        // The clock is set by hand because update() is called directly, not through a whole engine
        // frame. Each iteration advances 1/60 s however long it really took.
        engine.time().realtimeSinceStartup = t;
        for (int i = 0; i < count; ++i) {
            // Offsetting each source by i radians keeps them out of step, so their positions,
            // pitches and volumes differ within a frame.
            const float a = static_cast<float>(t) + static_cast<float>(i);
            // A circle of radius 20 centred at z = i: source 100 moves between z = 80 and z = 120.
            sources[static_cast<std::size_t>(i)]->transform().setPosition(
                Vec3(std::cos(a) * 20.0f, 0.0f, std::sin(a) * 20.0f + static_cast<float>(i)));
            sources[static_cast<std::size_t>(i)]->setPitch(1.0f + 0.5f * std::sin(a));
            // Swings between 0 and 1, while the pitch above swings between 0.5 and 1.5.
            sources[static_cast<std::size_t>(i)]->setVolume(0.5f + 0.5f * std::cos(a));
        }
        audio.update(engine);
    }
    // A snapshot after the last frame, not an average over the run.
    state.counters["audible"] = audio.audiblePlays();
    // One item is one source for one frame, so the rates for 64 and 128 sources compare directly.
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_AudioFrame_OpenAl(benchmark::State& state) {
    updateSources(state, false);
}
void BM_AudioFrame_Silent(benchmark::State& state) {
    updateSources(state, true);
}

BENCHMARK(BM_AudioFrame_OpenAl)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AudioFrame_Silent)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
