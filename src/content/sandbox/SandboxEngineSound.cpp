#include "content/sandbox/SandboxEngineSound.h"

#include "platform/audio/EngineSoundLoop.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

void SandboxEngineSound::onAwake() {
    body_ = gameObject().getComponentInParent<Rigidbody>();
    loop_ = gameObject().getComponent<EngineSoundLoop>();
    if (!loop_) loop_ = &gameObject().addComponent<EngineSoundLoop>();
}

void SandboxEngineSound::onUpdate() {
    // Runs before the loop's own frame update (added first), so the pitch moves this frame.
    if (loop_ && body_) loop_->setSpeed(glm::length(body_->velocity()));
}

}  // namespace sky
