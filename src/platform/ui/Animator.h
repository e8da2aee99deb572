#pragma once
// Plays named states on a UI element: each state is a set of tracks that move a property of
// the element or of one of its children (position, scale, rotation, colour, alpha) through
// keyed values over time, once or looping. When a state that plays once reaches its end it
// holds its last values and fires its end event, exactly once per play; menus hang their
// scene changes on that event (the zoom-out that starts a level).
//
// play() always starts the state from its beginning, also when it is already playing: a fade
// asked for twice restarts rather than being ignored.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiEvent.h"

namespace sky {

enum class AnimatedProperty {
    AnchoredPosition = 0,
    LocalScale = 1,
    LocalRotation = 2,
    Color = 3,
    Alpha = 4
};
constexpr std::array<std::string_view, 5> enumNames(AnimatedProperty) {
    return {"AnchoredPosition", "LocalScale", "LocalRotation", "Color", "Alpha"};
}

enum class AnimationEase { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3 };
constexpr std::array<std::string_view, 4> enumNames(AnimationEase) {
    return {"Linear", "EaseIn", "EaseOut", "EaseInOut"};
}

struct AnimationKey {
    float time = 0.0f;  ///< s from the start of the state
    /// AnchoredPosition: x, y. LocalScale: x, y, z. LocalRotation: Euler degrees x, y, z.
    /// Color: r, g, b, a. Alpha: x.
    Vec4 value{0.0f};

    template <class V>
    void fields(V& v) {
        v("time", time);
        v("value", value);
    }
};

struct AnimationTrack {
    /// Child path from the animator's object ("Label", "Icon/Glow"); empty = the object itself.
    std::string target;
    AnimatedProperty property = AnimatedProperty::LocalScale;
    AnimationEase ease = AnimationEase::Linear;  ///< between each pair of keys
    std::vector<AnimationKey> keys;              ///< in time order

    /// Appends a key and returns the track for chaining.
    AnimationTrack& key(float time, Vec4 value);
    /// The value at `time` (clamped to the first and last key).
    Vec4 sample(float time) const;

    template <class V>
    void fields(V& v) {
        v("target", target);
        v("property", property);
        v("ease", ease);
        v("keys", keys);
    }
};

struct AnimatorState {
    std::string name;
    std::vector<AnimationTrack> tracks;
    bool loop = false;
    float speed = 1.0f;  ///< playback rate
    /// Fires once when a state that plays once reaches its end (never for a looping one).
    UiEvent<> onEnd;

    /// Length: the time of the latest key of any track.
    float duration() const;
    AnimationTrack& addTrack(AnimatedProperty property, std::string target = {},
                             AnimationEase ease = AnimationEase::Linear);

    template <class V>
    void fields(V& v) {
        v("name", name);
        v("tracks", tracks);
        v("loop", loop);
        v("speed", speed);
    }
};

class Animator : public Component {
public:
    std::vector<AnimatorState> states;
    /// Played when the animator first becomes active and nothing has been played yet.
    std::string defaultState;
    /// Runs on real time, so it also moves while the game is paused (time scale 0).
    bool unscaledTime = false;
    /// Fires with the state's name after that state's own end event.
    UiEvent<const std::string&> onStateEnd;

    /// Adds a state (replacing one of the same name) and returns it for filling in.
    AnimatorState& addState(std::string name, bool loop = false);
    AnimatorState* state(std::string_view name);

    /// Starts the state from its beginning; false (with a warning naming the object) when
    /// there is no such state.
    bool play(std::string_view name);
    /// The state playing or last played; empty before the first play.
    const std::string& currentStateName() const { return current_; }
    bool isPlaying(std::string_view name) const;
    /// Time into the current state divided by its length (grows past 1 for a loop's cycles).
    float normalizedTime() const;
    /// Moves the current state on by `seconds` and applies it (the frame update calls it).
    void advance(float seconds);

    void onEnable() override;
    void onUpdate() override;

    template <class V>
    void fields(V& v) {
        v("states", states);
        v("defaultState", defaultState);
        v("unscaledTime", unscaledTime);
    }

private:
    void apply(const AnimatorState& s, float time);
    std::string path() const;

    std::string current_;
    int currentIndex_ = -1;
    float time_ = 0.0f;
    bool finished_ = false;
    bool everPlayed_ = false;
    /// Track targets found when the state started (a missing child is skipped).
    std::vector<Ref<GameObject>> targets_;
};

}  // namespace sky
