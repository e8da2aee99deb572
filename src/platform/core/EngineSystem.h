#pragma once
// A subsystem of the engine layer (physics world, renderer, audio, input, UI) that takes part
// in the frame. Hooks run in the order systems were added.
namespace sky {

class Engine;
class GameObject;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// First thing in a frame: poll the platform, read input.
    virtual void onInput(Engine&) {}
    /// After input: route pointer events to the UI.
    virtual void onUiEvents(Engine&) {}
    /// After every component's physics step: integrate, then report contacts and triggers.
    virtual void onPhysicsStep(Engine&, float /*step*/) {}
    /// After the after-frame updates: draw.
    virtual void onRender(Engine&) {}
    /// End of the frame, after deferred destruction and scene loads.
    virtual void onEndOfFrame(Engine&) {}
    /// An object is about to be destroyed (its components have had onDestroy).
    virtual void onObjectDestroyed(Engine&, GameObject&) {}
    /// A scene has been unloaded and a new one is about to be built.
    virtual void onSceneUnloaded(Engine&) {}
    /// A scene has been built and its objects brought to life.
    virtual void onSceneLoaded(Engine&) {}
    /// The app goes to the background (true) or returns (false).
    virtual void onApplicationPause(Engine&, bool) {}
};

}  // namespace sky
