/*
 * Walks each canvas's object tree in drawing order and turns the graphics that would show into
 * textured, scissored vertex batches. build drives the work: collect carries group alpha and a
 * clip index down the tree, emit moves each mesh into screen space and records an element, and
 * flushCanvas sorts the elements and joins them into batches. Vertices, elements and kinds start
 * afresh for each canvas, so nothing merges across canvases, while clips and batches run through
 * the whole build. The returned list is a member that the next build overwrites.
 */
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

// Touching edges do not count: spans 0 to 10 and 10 to 20 give false, so neighbours set edge to
// edge can share a depth.
bool Overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

// Disjoint rectangles give an empty one, not a negative size: for x spans 0 to 10 and 20 to 30, lo
// is 20 and hi is raised from 10 to 20, so the width is 0.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    const Vec2 lo = glm::max(a.min, b.min);
    const Vec2 hi = glm::max(glm::min(a.max(), b.max()), lo);
    return {lo, hi - lo};
}

// Rounds outward so that partly covered edge pixels are kept: a span from 10.2 to 20.5 gives x 10
// and width 21 - 10 = 11.
ScissorRect ToScissor(const UiRect& r) {
    ScissorRect s;
    s.x = static_cast<int>(std::floor(r.min.x));
    s.y = static_cast<int>(std::floor(r.min.y));
    s.width = std::max(0, static_cast<int>(std::ceil(r.max().x)) - s.x);
    s.height = std::max(0, static_cast<int>(std::ceil(r.max().y)) - s.y);
    return s;
}

}  // namespace

const UiBatcher::Parts& UiBatcher::partsOf(GameObject& o) {
    Parts& p = parts_[&o];
    const auto& list = o.components();
    bool same = p.all.size() == list.size();
    for (std::size_t i = 0; same && i < list.size(); ++i) same = p.all[i].get() == list[i].get();
    if (!same) {
        p = Parts{};
        for (const auto& c : list) {
            p.all.emplace_back(c.get());
            if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) p.groups.push_back(g);
            if (auto* m = dynamic_cast<RectMask*>(c.get())) p.masks.push_back(m);
            if (auto* g = dynamic_cast<Graphic*>(c.get())) p.graphics.push_back(g);
            if (auto* e = dynamic_cast<MeshEffect*>(c.get())) p.effects.push_back(e);
        }
    }
    // Stamped after a possible rebuild, which resets seen to 0; build erases entries by this
    // stamp.
    p.seen = frame_;
    ++visited_;
    return p;
}

const std::vector<Batch2D>& UiBatcher::build(const std::vector<Canvas*>& canvases,
                                             const Vec2& screen) {
    ++frame_;
    visited_ = 0;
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
    // The list is cut only here, so batches filled last time keep their vertex storage while they
    // are refilled. The cache is pruned just when it far exceeds this build's visits: with 100
    // objects visited, from 265 entries on.
    batches_.resize(usedBatches_);
    stats_.batches = static_cast<int>(usedBatches_);
    // Forget objects that are gone or no longer drawn, once they are the larger part.
    if (parts_.size() > 2 * visited_ + 64)
        for (auto it = parts_.begin(); it != parts_.end();)
            it = it->second.seen == frame_ ? std::next(it) : parts_.erase(it);
    return batches_;
}

// alpha and clip are passed by value, so what a group or mask changes here reaches this object and
// its children but not its siblings. Group alphas multiply, 0.5 under 0.5 giving 0.25, unless
// ignoreParentGroups starts again from the group's own value.
void UiBatcher::collect(Transform& t, float alpha, int clip) {
    GameObject& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    const Parts& parts = partsOf(o);
    for (CanvasGroup* group : parts.groups) {
        if (!group->isActiveAndEnabled()) continue;
        const float a = std::clamp(group->alpha, 0.0f, 1.0f);
        alpha = group->ignoreParentGroups ? a : alpha * a;
    }
    // A faded-out panel draws nothing, however much lies below it.
    if (!(alpha > 0.0f)) return;
    // Masks are handled before graphics, so an object's own mask clips its own graphics too. Each
    // rectangle is first cut to the one above it, so a single index stands for the whole chain.
    for (RectMask* mask : parts.masks) {
        if (!mask->isActiveAndEnabled()) continue;
        UiRect r = mask->rectTransform().screenRect();
        if (clip >= 0) r = Intersect(r, clips_[static_cast<std::size_t>(clip)]);
        clips_.push_back(r);
        clip = static_cast<int>(clips_.size()) - 1;
    }
    if (!parts.graphics.empty()) {
        activeEffects_.clear();
        // The cache records which effects exist, not whether they are on, so that is asked on each
        // visit.
        for (MeshEffect* e : parts.effects)
            if (dynamic_cast<Component*>(e)->isActiveAndEnabled()) activeEffects_.push_back(e);
        for (Graphic* g : parts.graphics)
            if (g->isActiveAndEnabled()) emit(*g, activeEffects_, t, alpha, clip);
    }
    for (Transform* child : t.children()) collect(*child, alpha, clip);
}

// On a screen 1920 wide a cell is 120 wide, so x from 300 to 500 touches columns 2 to 4. Anything
// beyond the screen is clamped into the border cells, and the minimum cell size avoids dividing by
// zero on an empty screen.
void UiBatcher::cellRange(const UiRect& r, int& x0, int& y0, int& x1, int& y1) const {
    const Vec2 cell = glm::max(screenRect_.size / static_cast<float>(kGrid), Vec2(1e-3f));
    auto index = [](float v) { return std::clamp(static_cast<int>(std::floor(v)), 0, kGrid - 1); };
    x0 = index((r.min.x - screenRect_.min.x) / cell.x);
    y0 = index((r.min.y - screenRect_.min.y) / cell.y);
    x1 = index((r.max().x - screenRect_.min.x) / cell.x);
    y1 = index((r.max().y - screenRect_.min.y) / cell.y);
}

// Clips are compared by index, so two masks with equal rectangles still make two kinds.
int UiBatcher::kindOf(const Texture* texture, int clip) {
    for (std::size_t i = 0; i < kinds_.size(); ++i)
        if (kinds_[i].texture == texture && kinds_[i].clip == clip) return static_cast<int>(i);
    kinds_.push_back({texture, clip});
    return static_cast<int>(kinds_.size()) - 1;
}

void UiBatcher::emit(Graphic& g, const std::vector<MeshEffect*>& effects, Transform& t, float alpha,
                     int clip) {
    const std::vector<Vertex2D>& mesh = g.mesh(effects);
    if (mesh.empty()) return;
    Color tint = g.tint();
    tint.a *= alpha;
    if (!(tint.a > 0.0f)) return;
    // The mesh lies in the element's plane (z = 0) and the overlay has no perspective, so
    // the x and y columns and the translation of the matrix are all that place a vertex.
    const Mat4& m = t.localToWorldMatrix();
    const Vec2 ax(m[0].x, m[0].y), ay(m[1].x, m[1].y), origin(m[3].x, m[3].y);
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    vertices_.resize(vertices_.size() + mesh.size());
    Vertex2D* out = vertices_.data() + first;
    Vec2 lo(INFINITY), hi(-INFINITY);
    for (const Vertex2D& v : mesh) {
        const Vec2 s = origin + ax * v.pos.x + ay * v.pos.y;
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
        *out++ = {s, v.uv, v.color * tint};
    }
    UiRect bounds{lo, hi - lo};
    const UiRect& visible = clip >= 0 ? clips_[static_cast<std::size_t>(clip)] : screenRect_;
    if (!Overlap(bounds, visible) || !std::isfinite(lo.x) || !std::isfinite(hi.x) ||
        !std::isfinite(lo.y) || !std::isfinite(hi.y)) {
        vertices_.resize(first);  // nothing of it would show
        return;
    }
    // Only the visible part counts for overlap, so what a mask hides forces no extra depth.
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
    // Depths: see the header. Earlier elements are found through the grid cells an element
    // touches; one seen in several cells is simply looked at again.
    cells_.resize(static_cast<std::size_t>(kGrid * kGrid));
    for (auto& c : cells_) c.clear();
    for (std::size_t i = 0; i < n; ++i) {
        Element& e = elements_[i];
        int x0, y0, x1, y1;
        cellRange(e.bounds, x0, y0, x1, y1);
        int depth = 0;
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx)
                for (std::uint32_t j : cells_[static_cast<std::size_t>(cy * kGrid + cx)]) {
                    const Element& f = elements_[j];
                    // f can raise the depth to f.depth + 1 at most, so once that is reached the
                    // overlap test is skipped.
                    if (f.depth + 1 <= depth) continue;
                    if (!Overlap(e.bounds, f.bounds)) continue;
                    depth = std::max(depth, f.depth + (f.kind != e.kind ? 1 : 0));
                }
        e.depth = depth;
        // Entered only once its depth is known, so the cells hold earlier elements with final
        // depths.
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx)
                cells_[static_cast<std::size_t>(cy * kGrid + cx)].push_back(
                    static_cast<std::uint32_t>(i));
    }
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = static_cast<std::uint32_t>(i);
    // Overlapping elements of one kind can share a depth, so the sort must be stable to keep them
    // in drawing order.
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
            // Growing the list may move the batches, so current is taken again right after.
            if (usedBatches_ == batches_.size()) batches_.emplace_back();
            current = &batches_[usedBatches_++];
            current->texture = e.texture;
            current->vertices.clear();
            if (e.clip >= 0)
                current->scissor = ToScissor(clips_[static_cast<std::size_t>(e.clip)]);
            else
                current->scissor.reset();
            currentKind = e.kind;
        }
        current->vertices.insert(current->vertices.end(), vertices_.begin() + e.first,
                                 vertices_.begin() + e.first + e.count);
        stats_.vertices += static_cast<int>(e.count);
    }
}

}  // namespace sky
