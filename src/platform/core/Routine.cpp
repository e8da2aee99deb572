/*
 * Turns each co_await in a sequence into a note on its promise, a wait kind plus a target,
 * predicate or child, and then suspends so that the engine can decide when to resume. The
 * promise's engine must be set before the body first runs, because the waits read the clock
 * through it. The second half converts the generic argument between its types and falls back to
 * false, zero or empty text.
 */
#include "platform/core/Routine.h"

#include "platform/core/Engine.h"

namespace sky {

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitFrame) {
    wait = WaitKind::Frame;
    // A frame number rather than a time: a wait begun in frame 10 stores 11.
    waitTarget = static_cast<double>(engine->time().frameCount + 1);
    return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitGameSeconds w) {
    wait = WaitKind::GameSeconds;
    waitTarget = engine->time().time + static_cast<double>(w.seconds);
    return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitRealSeconds w) {
    wait = WaitKind::RealSeconds;
    waitTarget = engine->time().realtimeSinceStartup + static_cast<double>(w.seconds);
    return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitUntil w) {
    wait = WaitKind::Until;
    predicate = std::move(w.predicate);
    return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(Routine&& nested) {
    // The nested sequence becomes our child; the engine resumes the innermost one and comes
    // back to us when it ends. It runs up to its first wait right away, as a start does.
    Handle c = nested.release();
    // An empty Routine has no frame to run, so awaiting it costs one frame instead.
    if (!c) {
        wait = WaitKind::Frame;
        waitTarget = static_cast<double>(engine->time().frameCount + 1);
        return {};
    }
    // The child needs the engine before it runs, since its own waits use it.
    c.promise().engine = engine;
    c.promise().parent = Handle::from_promise(*this);
    child = c;
    wait = WaitKind::Child;
    return {};
}

bool Value::asBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    if (auto* i = std::get_if<int>(&v_)) return *i != 0;
    if (auto* f = std::get_if<float>(&v_)) return *f != 0.0f;
    // Only these two spellings count as true; "yes" or "True" reads as false.
    if (auto* s = std::get_if<std::string>(&v_)) return *s == "true" || *s == "1";
    return false;
}

int Value::asInt() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    if (auto* i = std::get_if<int>(&v_)) return *i;
    if (auto* f = std::get_if<float>(&v_)) return static_cast<int>(*f);
    if (auto* s = std::get_if<std::string>(&v_)) {
        try {
            // stoi takes the leading number, so "12px" gives 12 and "3.7" gives 3; a number too
            // large for an int throws and becomes 0.
            return std::stoi(*s);
        } catch (...) {  // a text that is not a number reads as 0
            return 0;
        }
    }
    return 0;
}

float Value::asFloat() const {
    if (auto* f = std::get_if<float>(&v_)) return *f;
    if (auto* i = std::get_if<int>(&v_)) return static_cast<float>(*i);
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1.0f : 0.0f;
    if (auto* s = std::get_if<std::string>(&v_)) {
        try {
            return std::stof(*s);
        } catch (...) {
            return 0.0f;
        }
    }
    return 0.0f;
}

std::string Value::asString() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    if (auto* b = std::get_if<bool>(&v_)) return *b ? "true" : "false";
    if (auto* i = std::get_if<int>(&v_)) return std::to_string(*i);
    // to_string writes six decimals: 0.5f becomes "0.500000".
    if (auto* f = std::get_if<float>(&v_)) return std::to_string(*f);
    return {};
}

}  // namespace sky
