// Layout and batching of a menu-like screen of 300 UI elements: 100 buttons (a sliced
// picture, a label and an outlined icon each) in a grid, the layout the level select and
// the settings screens use. Reported: time per frame and draws per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"

namespace sky {
namespace {

struct Screen {
    Engine engine;
    UiSystem& ui;
    std::vector<Text*> labels;

    Screen() : ui(engine.addSystem<UiSystem>()) {
        ui.setScreenSize(Vec2(2400.0f, 1080.0f));
        auto panel = Sprite::fromTexture(std::make_shared<Texture>(64, 64), Vec4(20.0f));
        auto icon = Sprite::fromTexture(std::make_shared<Texture>(32, 32));
        Engine::BuildScope scope(engine);
        GameObject& c = engine.createObject("Canvas");
        c.addComponent<Canvas>();
        for (int i = 0; i < 100; ++i) {
            GameObject& b = engine.createObject("Button" + std::to_string(i), &c.transform());
            auto& rt = b.addComponent<RectTransform>();
            const float x = static_cast<float>(i % 10) / 10.0f,
                        y = static_cast<float>(i / 10) / 10.0f;
            rt.setLayout(Vec2(x, y), Vec2(x + 0.095f, y + 0.09f), Vec2(0.5f), Vec2(0.0f),
                         Vec2(0.0f));
            auto& img = b.addComponent<UiImage>();
            img.sprite = panel;
            img.type = UiImage::Type::Sliced;
            b.addComponent<Button>();
            GameObject& l = engine.createObject("Text", &b.transform());
            l.addComponent<RectTransform>().stretch(Vec2(50.0f, 4.0f), Vec2(4.0f));
            auto& t = l.addComponent<Text>();
            t.setText("Level " + std::to_string(i + 1));
            t.fontSize = 28.0f;
            t.alignment = TextAnchor::MiddleCenter;
            labels.push_back(&t);
            GameObject& ic = engine.createObject("Icon", &b.transform());
            ic.addComponent<RectTransform>().setLayout(Vec2(0.0f, 0.5f), Vec2(0.0f, 0.5f),
                                                       Vec2(0.0f, 0.5f), Vec2(6.0f, 0.0f),
                                                       Vec2(36.0f));
            auto& iconImage = ic.addComponent<UiImage>();
            iconImage.sprite = icon;
            ic.addComponent<Outline>();
        }
    }
};

void Report(benchmark::State& state, Screen& s) {
    state.counters["draws"] = s.ui.lastStats().batches;
    state.counters["graphics"] = s.ui.lastStats().graphics;
    state.counters["vertices"] = s.ui.lastStats().vertices;
}

// Nothing changes between frames: the steady cost of a menu on screen.
void BM_UiScreen300_Steady(benchmark::State& state) {
    Screen s;
    s.ui.buildBatches();
    for (auto _ : state) benchmark::DoNotOptimize(s.ui.buildBatches().size());
    Report(state, s);
}
BENCHMARK(BM_UiScreen300_Steady)->Unit(benchmark::kMicrosecond);

// Ten labels change their text every frame (counters, a speedometer): their meshes rebuild.
void BM_UiScreen300_TenLabelsChange(benchmark::State& state) {
    Screen s;
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            s.labels[static_cast<std::size_t>(i)]->setText(std::to_string(n++));
        benchmark::DoNotOptimize(s.ui.buildBatches().size());
    }
    Report(state, s);
}
BENCHMARK(BM_UiScreen300_TenLabelsChange)->Unit(benchmark::kMicrosecond);

// A new screen size each frame (a rotation, a window drag): everything lays out again.
void BM_UiScreen300_Resize(benchmark::State& state) {
    Screen s;
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        s.ui.setScreenSize(wide ? Vec2(2400.0f, 1080.0f) : Vec2(1280.0f, 720.0f));
        benchmark::DoNotOptimize(s.ui.buildBatches().size());
    }
    Report(state, s);
}
BENCHMARK(BM_UiScreen300_Resize)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
