#pragma once
// A bare engine with the UI system and one canvas, plus helpers to place elements and to
// press, drag and release pointers the way the input layer would.
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "support/TestSupport.h"

namespace sky::test {

struct UiScene {
    Engine engine;
    UiSystem& ui;
    Canvas* canvas = nullptr;

    explicit UiScene(Vec2 screen = Vec2(1920.0f, 1080.0f)) : ui(engine.addSystem<UiSystem>()) {
        ui.setScreenSize(screen);
        canvas = &engine.createObject("Canvas").addComponent<Canvas>();
    }

    Transform& root() { return canvas->transform(); }

    /// An element with fixed anchors (both at `anchor`) and a rectangle of `size`.
    RectTransform& rect(const std::string& name, Transform* parent, Vec2 anchor, Vec2 pivot,
                        Vec2 position, Vec2 size) {
        GameObject& o = engine.createObject(name, parent ? parent : &root());
        auto& rt = o.addComponent<RectTransform>();
        rt.setLayout(anchor, anchor, pivot, position, size);
        return rt;
    }
    /// A plain-coloured image that takes touches, centred at `centre` canvas units from the
    /// canvas's lower-left corner.
    UiImage& image(const std::string& name, Transform* parent, Vec2 centre, Vec2 size) {
        RectTransform& rt = rect(name, parent, Vec2(0.0f), Vec2(0.5f), centre, size);
        return rt.gameObject().addComponent<UiImage>();
    }

    /// Screen pixels of a canvas point (the canvas may be scaled).
    Vec2 screenOf(Vec2 canvasPoint) const { return canvasPoint * canvas->scaleFactor(); }

    void press(Vec2 screen, int id = 0) {
        ui.injectPointer(id, screen, PointerPhase::Down);
        ui.processEvents();
    }
    void move(Vec2 screen, int id = 0) {
        ui.injectPointer(id, screen, PointerPhase::Move);
        ui.processEvents();
    }
    void release(Vec2 screen, int id = 0) {
        ui.injectPointer(id, screen, PointerPhase::Up);
        ui.processEvents();
    }
    void tap(Vec2 screen, int id = 0) {
        press(screen, id);
        release(screen, id);
    }
    /// Press at `from`, move there in `steps` even steps (a frame apart), release at `to`.
    void drag(Vec2 from, Vec2 to, int steps = 8, int id = 0) {
        press(from, id);
        for (int i = 1; i <= steps; ++i) {
            runFrames(engine, 1);
            move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)), id);
        }
        release(to, id);
    }
};

}  // namespace sky::test
