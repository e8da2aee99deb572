#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDistortionFilter.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioMath.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace sky {

namespace {

constexpr float kHoldBonus = 1.25f;  // about 2 dB
// Longest a voice may play on after its clip ended by the clock: well past any output's
// latency, short enough that a voice told late to stop looping does not hang on.
constexpr double kPlayOutLimit = 0.5;  // s

/// The filters on an object that are switched on, folded into one setting each.
void addFilters(const GameObject& object, float& gainHf, float& distortion) {
    if (auto* lp = object.getComponent<AudioLowPassFilter>(); lp && lp->isActiveAndEnabled())
        gainHf *= lp->efxGainHf();
    if (auto* d = object.getComponent<AudioDistortionFilter>(); d && d->isActiveAndEnabled())
        distortion = audio::combineDistortionLevels(distortion, d->distortionLevel());
}

}  // namespace

AudioSystem::AudioSystem(const AudioOptions& options) {
    device_.open(options);
    voiceBusy_.assign(static_cast<std::size_t>(device_.voiceCount()), 0);
}

AudioSystem::~AudioSystem() {
    for (AudioSource* s : sources_) {
        for (AudioSource::Play& p : s->plays_) p.voice = -1;
        s->system_ = nullptr;
    }
}

void AudioSystem::sourceAdded(AudioSource& source) {
    if (source.system_ == this) return;
    source.system_ = this;
    sources_.push_back(&source);
}

void AudioSystem::sourceGone(AudioSource& source) {
    for (AudioSource::Play& p : source.plays_) source.releaseVoice(p);
    std::erase(sources_, &source);
    source.system_ = nullptr;
}

void AudioSystem::releaseVoice(int voice) {
    if (voice < 0 || voice >= static_cast<int>(voiceBusy_.size())) return;
    device_.stopVoice(voice);
    voiceBusy_[static_cast<std::size_t>(voice)] = 0;
}

void AudioSystem::voiceEnded(int voice) {
    if (voice < 0 || voice >= static_cast<int>(voiceBusy_.size())) return;
    device_.playOutVoice(voice);
    ending_.push_back({voice, lastUpdate_});
}

void AudioSystem::collectEndedVoices(double now, std::size_t needed) {
    for (auto it = ending_.begin(); it != ending_.end();) {
        const bool early = needed > 0;
        if (early || !device_.voiceSounding(it->voice) || now - it->since > kPlayOutLimit) {
            if (early) --needed;
            releaseVoice(it->voice);
            it = ending_.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioSystem::listenerEnabled(AudioListener& listener) {
    std::erase(listeners_, &listener);
    listeners_.push_back(&listener);
}

void AudioSystem::listenerDisabled(AudioListener& listener) {
    std::erase(listeners_, &listener);
    if (heard_ == &listener) heard_ = nullptr;
}

AudioListener* AudioSystem::chooseListener(const Engine& engine) {
    if (listeners_.empty()) {
        // Listeners enabled before this system was added never told it; pick them up once.
        if (!searchedListeners_) {
            searchedListeners_ = true;
            for (AudioListener* l : engine.findObjectsOfType<AudioListener>()) listenerEnabled(*l);
        }
        if (listeners_.empty()) return nullptr;
    }
    if (Camera* cam = Camera::current(engine)) {
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
            if (&(*it)->gameObject() == &cam->gameObject()) return *it;
    }
    return listeners_.back();
}

AudioSystem::ListenerState AudioSystem::listenerState(float dt) {
    ListenerState s;
    if (!heard_) {
        hasLastListener_ = false;
        return s;
    }
    const Transform& t = heard_->transform();
    s.position = t.position();
    s.rotation = t.rotation();
    if (hasLastListener_ && dt > 0.0f) s.velocity = (s.position - lastListenerPosition_) / dt;
    lastListenerPosition_ = s.position;
    hasLastListener_ = true;
    addFilters(heard_->gameObject(), s.gainHf, s.distortion);
    return s;
}

void AudioSystem::update(Engine& engine) {
    const double now = engine.time().realtimeSinceStartup;
    const float dt = lastUpdate_ < 0.0 ? 0.0f : static_cast<float>(now - lastUpdate_);
    // The first frame heard is this one, whole: a recording of N frames is N frames long.
    const double passed = lastUpdate_ < 0.0 ? static_cast<double>(engine.time().unscaledDeltaTime)
                                            : now - lastUpdate_;
    lastUpdate_ = now;
    // A recording hears the frame that has just passed with the voices as the last update
    // left them; what this update sets is heard from now on.
    device_.advance(passed);

    AudioListener* chosen = chooseListener(engine);
    if (chosen != heard_) hasLastListener_ = false;  // no Doppler jump on a camera switch
    heard_ = chosen;
    const ListenerState L = listenerState(dt);
    const Quat toListener = glm::inverse(L.rotation);
    device_.setListenerGain(AudioListener::volume());

    // Every play under way, with what it sounds like to the listener.
    candidates_.clear();
    active_ = 0;
    for (AudioSource* s : sources_) {
        s->advance();
        const Vec3 pos = s->transform().position();
        Vec3 velocity(0.0f);
        if (s->hasLastPosition_ && dt > 0.0f) velocity = (pos - s->lastPosition_) / dt;
        s->lastPosition_ = pos;
        s->hasLastPosition_ = true;
        s->dopplerPitch_ = audio::dopplerFactor(L.position - pos, velocity, L.velocity,
                                                s->dopplerLevel_ * s->spatialBlend_);
        if (s->plays_.empty()) continue;
        const float distance = glm::length(pos - L.position);
        const float roll =
            audio::blendedRollOff(distance, s->minDistance_, s->maxDistance_, s->spatialBlend_);
        for (std::size_t i = 0; i < s->plays_.size(); ++i) {
            const AudioSource::Play& p = s->plays_[i];
            float heard = s->mute_ ? 0.0f : s->volume_ * p.volumeScale * roll;
            // A play that holds a voice keeps it against one only slightly louder, so two
            // near-equal sounds do not trade a voice (and restart) every frame.
            const float rank = p.voice >= 0 ? heard * kHoldBonus : heard;
            candidates_.push_back({s, static_cast<int>(i), heard, rank, distance});
        }
    }
    active_ = static_cast<int>(candidates_.size());

    // Voices that have played their clip out are free again; plays that need one now take
    // those still playing out first, as they are nearly done.
    std::size_t holding = 0;
    for (const Candidate& c : candidates_)
        if (c.source->plays_[static_cast<std::size_t>(c.play)].voice >= 0) ++holding;
    const std::size_t wanted = std::min(candidates_.size(), voiceBusy_.size()) - holding;
    std::size_t freeNow = 0;
    for (char busy : voiceBusy_)
        if (!busy) ++freeNow;
    collectEndedVoices(now, wanted > freeNow ? wanted - freeNow : 0);

    // The loudest keep or get a voice; ties go to the nearer, then to the one started first.
    const std::size_t voices = voiceBusy_.size() - ending_.size();
    if (candidates_.size() > voices) {
        std::nth_element(candidates_.begin(), candidates_.begin() + static_cast<long>(voices),
                         candidates_.end(), [](const Candidate& a, const Candidate& b) {
                             if (a.rank != b.rank) return a.rank > b.rank;
                             if (a.distance != b.distance) return a.distance < b.distance;
                             return a.source->plays_[static_cast<std::size_t>(a.play)].serial <
                                    b.source->plays_[static_cast<std::size_t>(b.play)].serial;
                         });
        for (std::size_t i = voices; i < candidates_.size(); ++i) {
            Candidate& c = candidates_[i];
            c.source->releaseVoice(c.source->plays_[static_cast<std::size_t>(c.play)]);
        }
        candidates_.resize(voices);
    }

    std::size_t freeSearch = 0;
    audible_ = 0;
    for (const Candidate& c : candidates_) {
        AudioSource& s = *c.source;
        AudioSource::Play& p = s.plays_[static_cast<std::size_t>(c.play)];

        VoiceParams vp;
        vp.gain = c.priority;
        vp.pitch = audio::clampPitch(s.pitch_ * s.dopplerPitch_);
        vp.loop = s.loop_ && !p.oneShot;
        const Vec3 local = toListener * (s.transform().position() - L.position);
        const float len = glm::length(local);
        if (s.spatialBlend_ > 0.0f && len > 1e-4f) {
            Vec3 dir = local / len;
            if (s.spatialBlend_ < 1.0f) {
                // Part-positional sounds are drawn towards the front, where 2D ones sit.
                dir = glm::mix(kWorldForward, dir, s.spatialBlend_);
                const float l = glm::length(dir);
                dir = l > 1e-4f ? dir / l : kWorldForward;
            }
            vp.direction = audio::toOpenAl(dir);
            vp.spatialize = true;
        }
        vp.gainHf = L.gainHf;
        vp.distortion = L.distortion;
        addFilters(s.gameObject(), vp.gainHf, vp.distortion);

        if (p.voice < 0) {
            while (freeSearch < voices && voiceBusy_[freeSearch]) ++freeSearch;
            if (freeSearch >= voices) continue;  // cannot happen: losers were released above
            p.voice = static_cast<int>(freeSearch);
            voiceBusy_[freeSearch] = 1;
            device_.startVoice(p.voice, p.clip, p.position, vp);
            p.seek = false;
            p.voicePaused = false;
        } else {
            device_.setVoice(p.voice, vp);
            if (p.seek) {
                device_.seekVoice(p.voice, p.position);
                p.seek = false;
            }
        }
        if (p.voicePaused != s.paused_) {
            device_.pauseVoice(p.voice, s.paused_);
            p.voicePaused = s.paused_;
        }
        ++audible_;
    }
    device_.endFrame();
}

}  // namespace sky
