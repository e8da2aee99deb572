/*
 * Plays keyed tracks over time. play() finds a state by name, looks up each track's target once
 * into targets_ and shows the pose at time 0; after that onUpdate() hands the frame time to
 * advance(), which moves time_ and has apply() sample the tracks and write the values. targets_
 * runs parallel to the tracks of the state being played. That state is held as both index and
 * name, so advance() can notice that the list has changed.
 */
#include "platform/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace sky {
namespace {

// At t = 0.25 EaseIn gives 0.0625, EaseOut 0.4375 and EaseInOut about 0.156; each curve runs from
// 0 at t = 0 to 1 at t = 1.
float Ease(AnimationEase ease, float t) {
    switch (ease) {
        case AnimationEase::Linear:
            return t;
        case AnimationEase::EaseIn:
            return t * t;
        case AnimationEase::EaseOut:
            return t * (2.0f - t);
        case AnimationEase::EaseInOut:
            return t * t * (3.0f - 2.0f * t);
    }
    return t;
}

}  // namespace

AnimationTrack& AnimationTrack::key(float time, Vec4 value) {
    keys.push_back({time, value});
    return *this;
}

Vec4 AnimationTrack::sample(float time) const {
    if (keys.empty()) return Vec4(0.0f);
    // Written as a negation so that a NaN time also lands on the first key.
    if (!(time > keys.front().time)) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const AnimationKey& a = keys[i - 1];
        const AnimationKey& b = keys[i];
        // At a key's exact time the search moves on, so of two keys at the same time the later one
        // wins and the value jumps there. With keys at 0 and 2, time 0.5 gives t = 0.25 before
        // easing.
        if (time >= b.time) continue;
        const float span = b.time - a.time;
        const float t = span > 0.0f ? (time - a.time) / span : 1.0f;
        return Lerp(a.value, b.value, Ease(ease, Clamp01(t)));
    }
    return keys.back().value;
}

float AnimatorState::duration() const {
    // Starts at 0, so a state without keys has no length. Non-finite key times are skipped, since
    // an infinite one would never be reached.
    float d = 0.0f;
    for (const AnimationTrack& t : tracks)
        for (const AnimationKey& k : t.keys)
            if (std::isfinite(k.time)) d = std::max(d, k.time);
    return d;
}

AnimationTrack& AnimatorState::addTrack(AnimatedProperty property, std::string target,
                                        AnimationEase ease) {
    tracks.push_back({std::move(target), property, ease, {}});
    return tracks.back();
}

AnimatorState& Animator::addState(std::string name, bool loop) {
    // Replacing in place keeps the index of every state, so currentIndex_ stays right; the old
    // tracks and listeners are dropped.
    if (AnimatorState* s = state(name)) {
        *s = AnimatorState{};
        s->name = std::move(name);
        s->loop = loop;
        return *s;
    }
    // May move the list: pointers and references to states handed out earlier are then void.
    states.push_back({});
    states.back().name = std::move(name);
    states.back().loop = loop;
    return states.back();
}

AnimatorState* Animator::state(std::string_view name) {
    for (AnimatorState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

std::string Animator::path() const {
    std::string p;
    for (const Transform* t = &transform(); t; t = t->parent())
        p = t->gameObject().name() + (p.empty() ? "" : "/" + p);
    return p;
}

bool Animator::play(std::string_view name) {
    int index = -1;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) index = static_cast<int>(i);
    // A failed call leaves the state already playing untouched.
    if (index < 0) {
        Log::warning("animator \"" + path() + "\": no state named \"" + std::string(name) + "\"");
        return false;
    }
    const AnimatorState& s = states[static_cast<std::size_t>(index)];
    current_ = s.name;
    currentIndex_ = index;
    time_ = 0.0f;
    finished_ = false;
    everPlayed_ = true;
    targets_.clear();
    // A missing child still gets a null entry, which keeps targets_ lined up with the tracks.
    for (const AnimationTrack& t : s.tracks) {
        Transform* target = t.target.empty() ? &transform() : transform().find(t.target);
        targets_.emplace_back(target ? &target->gameObject() : nullptr);
    }
    // The first pose shows at once, not a frame late.
    apply(s, 0.0f);
    return true;
}

bool Animator::isPlaying(std::string_view name) const {
    return currentIndex_ >= 0 && current_ == name && !finished_;
}

float Animator::normalizedTime() const {
    if (currentIndex_ < 0 || static_cast<std::size_t>(currentIndex_) >= states.size()) return 0.0f;
    const float d = states[static_cast<std::size_t>(currentIndex_)].duration();
    return d > 0.0f ? time_ / d : (finished_ ? 1.0f : 0.0f);
}

void Animator::advance(float seconds) {
    if (currentIndex_ < 0 || finished_ || !(seconds >= 0.0f)) return;
    if (static_cast<std::size_t>(currentIndex_) >= states.size() ||
        states[static_cast<std::size_t>(currentIndex_)].name != current_) {
        // The state list changed under us; the state is gone.
        currentIndex_ = -1;
        return;
    }
    const AnimatorState& s = states[static_cast<std::size_t>(currentIndex_)];
    const float speed = std::isfinite(s.speed) ? std::max(s.speed, 0.0f) : 0.0f;
    // Not wrapped for a loop: 5 s into a 2 s loop the pose is that of 1 s, while normalizedTime()
    // gives 2.5.
    time_ += seconds * speed;
    const float d = s.duration();
    if (s.loop) {
        // A loop of no length has nothing to show between its ends.
        const float t = d > 0.0f ? std::fmod(time_, d) : 0.0f;
        apply(s, t);
        return;
    }
    if (time_ < d) {
        apply(s, time_);
        return;
    }
    time_ = d;
    apply(s, d);
    // Set before the events, so that a play() from a listener can clear it and its state runs on.
    finished_ = true;
    const std::string name = s.name;
    // Listeners may play another state or change the list: nothing of `s` is used after this.
    s.onEnd.invoke();
    onStateEnd.invoke(name);
}

void Animator::apply(const AnimatorState& s, float time) {
    for (std::size_t i = 0; i < s.tracks.size() && i < targets_.size(); ++i) {
        GameObject* o = targets_[i].get();
        if (!o) continue;
        const AnimationTrack& track = s.tracks[i];
        const Vec4 v = track.sample(time);
        Transform& t = o->transform();
        switch (track.property) {
            case AnimatedProperty::AnchoredPosition:
                if (auto* rt = o->getComponent<RectTransform>())
                    rt->setAnchoredPosition(Vec2(v));
                else
                    t.setLocalPosition(Vec3(v.x, v.y, t.localPosition().z));
                break;
            case AnimatedProperty::LocalScale:
                t.setLocalScale(Vec3(v));
                break;
            case AnimatedProperty::LocalRotation:
                t.setLocalEulerAngles(Vec3(v));
                break;
            case AnimatedProperty::Color:
                if (auto* g = o->getComponent<Graphic>()) g->color = v;
                break;
            // A CanvasGroup takes the fade when there is one, and the graphic's own alpha is then
            // left alone.
            case AnimatedProperty::Alpha:
                if (auto* group = o->getComponent<CanvasGroup>())
                    group->alpha = Clamp01(v.x);
                else if (auto* g = o->getComponent<Graphic>())
                    g->color.a = v.x;
                break;
        }
    }
}

void Animator::onEnable() {
    // everPlayed_ keeps the default state from replacing an earlier play() from code, or from
    // restarting on a later enable.
    if (!everPlayed_ && !defaultState.empty()) play(defaultState);
}

void Animator::onUpdate() {
    const Time& t = engine().time();
    advance(unscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

}  // namespace sky
