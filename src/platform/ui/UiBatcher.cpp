#include "platform/ui/UiBatcher.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"

namespace sky {
namespace {

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y &&
           b.min.y < a.max().y;
}

UiRect Intersect(const UiRect& a, const UiRect& b) {
    const Vec2 lo = glm::max(a.min, b.min);
    const Vec2 hi = glm::max(glm::min(a.max(), b.max()), lo);
    return {lo, hi - lo};
}

ScissorRect ToScissor(const UiRect& r) {
    ScissorRect s;
    s.x = static_cast<int>(std::floor(r.min.x));
    s.y = static_cast<int>(std::floor(r.min.y));
    s.width = std::max(0, static_cast<int>(std::ceil(r.max().x)) - s.x);
    s.height = std::max(0, static_cast<int>(std::ceil(r.max().y)) - s.y);
    return s;
}

}  // namespace

const std::vector<Batch2D>& UiBatcher::build(const std::vector<Canvas*>& canvases,
                                             const Vec2& screen) {
    stats_ = {};
    usedBatches_ = 0;
    clips_.clear();
    screenRect_ = {Vec2(0.0f), screen};
    for (Canvas* canvas : canvases) {
        vertices_.clear();
        elements_.clear();
        kinds_.clear();
        collect(canvas->transform(), 1.0f, -1);
        flushCanvas();
    }
    batches_.resize(usedBatches_);
    stats_.batches = static_cast<int>(usedBatches_);
    return batches_;
}

void UiBatcher::collect(Transform& t, float alpha, int clip) {
    GameObject& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
        auto* group = dynamic_cast<CanvasGroup*>(c.get());
        if (!group || !group->isActiveAndEnabled()) continue;
        const float a = std::clamp(group->alpha, 0.0f, 1.0f);
        alpha = group->ignoreParentGroups ? a : alpha * a;
    }
    // A faded-out panel draws nothing, however much lies below it.
    if (!(alpha > 0.0f)) return;
    for (const auto& c : o.components()) {
        auto* mask = dynamic_cast<RectMask*>(c.get());
        if (!mask || !mask->isActiveAndEnabled()) continue;
        UiRect r = mask->rectTransform().screenRect();
        if (clip >= 0) r = Intersect(r, clips_[static_cast<std::size_t>(clip)]);
        clips_.push_back(r);
        clip = static_cast<int>(clips_.size()) - 1;
    }
    for (const auto& c : o.components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (g && g->isActiveAndEnabled()) emit(*g, t, alpha, clip);
    }
    for (Transform* child : t.children()) collect(*child, alpha, clip);
}

int UiBatcher::kindOf(const Texture* texture, int clip) {
    for (std::size_t i = 0; i < kinds_.size(); ++i)
        if (kinds_[i].texture == texture && kinds_[i].clip == clip) return static_cast<int>(i);
    kinds_.push_back({texture, clip});
    return static_cast<int>(kinds_.size()) - 1;
}

void UiBatcher::emit(Graphic& g, Transform& t, float alpha, int clip) {
    const std::vector<Vertex2D>& mesh = g.mesh();
    if (mesh.empty()) return;
    Color tint = g.tint();
    tint.a *= alpha;
    if (!(tint.a > 0.0f)) return;
    const Mat4& m = t.localToWorldMatrix();
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    Vec2 lo(INFINITY), hi(-INFINITY);
    for (const Vertex2D& v : mesh) {
        const Vec4 p = m * Vec4(v.pos, 0.0f, 1.0f);
        const Vec2 s(p.x, p.y);
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
        vertices_.push_back({s, v.uv, v.color * tint});
    }
    UiRect bounds{lo, hi - lo};
    const UiRect& visible = clip >= 0 ? clips_[static_cast<std::size_t>(clip)] : screenRect_;
    if (!Overlap(bounds, visible) || !std::isfinite(lo.x) || !std::isfinite(hi.x) ||
        !std::isfinite(lo.y) || !std::isfinite(hi.y)) {
        vertices_.resize(first);  // nothing of it would show
        return;
    }
    if (clip >= 0) bounds = Intersect(bounds, visible);
    const Texture* texture = g.mainTexture();
    elements_.push_back({texture, clip, bounds, first,
                         static_cast<std::uint32_t>(vertices_.size()) - first, 0,
                         kindOf(texture, clip)});
    ++stats_.graphics;
}

void UiBatcher::flushCanvas() {
    const std::size_t n = elements_.size();
    if (n == 0) return;
    // Depths: see the header. The scan stops early once no deeper value is possible.
    int maxDepth = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Element& e = elements_[i];
        int depth = 0;
        for (std::size_t j = i; j-- > 0;) {
            const Element& f = elements_[j];
            if (f.depth + 1 <= depth) continue;
            if (!Overlap(e.bounds, f.bounds)) continue;
            depth = std::max(depth, f.depth + (f.kind != e.kind ? 1 : 0));
            if (depth > maxDepth) break;
        }
        e.depth = depth;
        maxDepth = std::max(maxDepth, depth);
    }
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Element& x = elements_[a];
        const Element& y = elements_[b];
        if (x.depth != y.depth) return x.depth < y.depth;
        return x.kind < y.kind;
    });
    Batch2D* current = nullptr;
    int currentKind = -1;
    for (std::uint32_t idx : order_) {
        const Element& e = elements_[idx];
        const bool sameAsLast = current && currentKind == e.kind;
        // Two neighbours of one kind merge even across depths: nothing lies between them.
        if (!sameAsLast) {
            if (usedBatches_ == batches_.size()) batches_.emplace_back();
            current = &batches_[usedBatches_++];
            current->texture = e.texture;
            current->vertices.clear();
            if (e.clip >= 0) current->scissor = ToScissor(clips_[static_cast<std::size_t>(e.clip)]);
            else current->scissor.reset();
            currentKind = e.kind;
        }
        current->vertices.insert(current->vertices.end(), vertices_.begin() + e.first,
                                 vertices_.begin() + e.first + e.count);
        stats_.vertices += static_cast<int>(e.count);
    }
}

}  // namespace sky
