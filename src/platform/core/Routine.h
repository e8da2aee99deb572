#pragma once
// Timed sequences: C++20 coroutines owned by a component. A sequence waits for the next
// frame, for seconds of game time (frozen while the time scale is 0) or for seconds of real
// time, and is resumed by the engine after the frame updates. It stops only when its
// object is destroyed or deactivated.
//
//   Routine blink(float period) {
//       for (;;) { toggle(); co_await seconds(period); }
//   }
//   startRoutine(blink(0.5f));
#include <coroutine>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <variant>

namespace sky {

enum class WaitKind { None, Frame, GameSeconds, RealSeconds, Until, Child };

struct WaitFrame {};
struct WaitGameSeconds {
    float seconds;
};
struct WaitRealSeconds {
    float seconds;
};
struct WaitUntil {
    std::function<bool()> predicate;
};

inline WaitFrame nextFrame() {
    return {};
}
inline WaitGameSeconds seconds(float s) {
    return {s};
}
inline WaitRealSeconds realSeconds(float s) {
    return {s};
}
inline WaitUntil until(std::function<bool()> p) {
    return {std::move(p)};
}

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double waitTarget = 0;  // game or real time at which to resume
        std::function<bool()> predicate;
        std::coroutine_handle<promise_type> child;   // nested routine being awaited
        std::coroutine_handle<promise_type> parent;  // who awaits us
        class Engine* engine = nullptr;
        bool begun = false;  // has run up to its first wait

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        struct Suspend {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Suspend await_transform(WaitFrame);
        Suspend await_transform(WaitGameSeconds w);
        Suspend await_transform(WaitRealSeconds w);
        Suspend await_transform(WaitUntil w);
        Suspend await_transform(Routine&& nested);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// The single generic argument of a sequence started by name.
class Value {
public:
    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int i) : v_(i) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(static_cast<float>(d)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(v_); }
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    std::string asString() const;

private:
    std::variant<std::monostate, bool, int, float, std::string> v_;
};

}  // namespace sky
