#pragma once
// The car's engine for the sandbox: the engine loop plays on the car and its pitch follows
// the car's speed, so a person hears the car speed up and slow down. It stands in until the
// car's own sounds are built.
#include "platform/core/Component.h"

namespace sky {

class EngineSoundLoop;
class Rigidbody;

class SandboxEngineSound : public Component {
public:
    /// The loop on the same object (added when missing).
    EngineSoundLoop* loop() const { return loop_; }

    void onAwake() override;
    void onUpdate() override;

private:
    EngineSoundLoop* loop_ = nullptr;
    Rigidbody* body_ = nullptr;
};

}  // namespace sky
