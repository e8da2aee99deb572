#pragma once
// Turns the visible graphics of the canvases into as few 2D batches as the picture allows.
//
// Graphics are visited in drawing order (canvases by sorting order, then depth first through
// each tree, parents before children). Each one becomes an element with its texture, its clip
// rectangle (from the masks above it) and its screen bounds. An element must be drawn after
// every earlier element it overlaps; elements that do not overlap may change places. So each
// element gets a depth: the highest depth among the earlier elements it overlaps, plus one
// when that element needs a different draw (another texture or clip). Sorting by depth and
// then by draw kind, and merging neighbours of one kind, gives one draw per texture change
// that really matters: a column of buttons with labels costs two draws, not two per button.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/RectTransform.h"

namespace sky {

class Canvas;
class CanvasGroup;
class Component;
class GameObject;
class Graphic;
class RectMask;
class Transform;
struct MeshEffect;

class UiBatcher {
public:
    struct Stats {
        int graphics = 0;  ///< graphics drawn
        int batches = 0;   ///< draw calls
        int vertices = 0;
    };

    const std::vector<Batch2D>& build(const std::vector<Canvas*>& canvases, const Vec2& screen);
    const std::vector<Batch2D>& batches() const { return batches_; }
    const Stats& stats() const { return stats_; }

private:
    struct Element {
        const Texture* texture;
        int clip;  // index into clips_, -1 for none
        UiRect bounds;
        std::uint32_t first;
        std::uint32_t count;
        int depth;
        int kind;  // index into kinds_
    };
    struct Kind {
        const Texture* texture;
        int clip;
    };

    /// The UI components of one object, found once and kept while its component list stays
    /// the same (every component still alive, in the same places).
    struct Parts {
        std::vector<Ref<Component>> all;
        std::vector<CanvasGroup*> groups;
        std::vector<RectMask*> masks;
        std::vector<Graphic*> graphics;
        std::vector<MeshEffect*> effects;
        std::uint64_t seen = 0;
    };
    const Parts& partsOf(GameObject& o);

    void collect(Transform& t, float alpha, int clip);
    void emit(Graphic& g, const std::vector<MeshEffect*>& effects, Transform& t, float alpha,
              int clip);
    /// Cells of the coarse grid that `r` touches (inclusive ranges).
    void cellRange(const UiRect& r, int& x0, int& y0, int& x1, int& y1) const;
    void flushCanvas();
    int kindOf(const Texture* texture, int clip);

    std::vector<Vertex2D> vertices_;
    std::vector<Element> elements_;
    std::vector<UiRect> clips_;
    std::vector<Kind> kinds_;
    std::vector<std::uint32_t> order_;
    std::vector<Batch2D> batches_;
    std::unordered_map<const GameObject*, Parts> parts_;
    std::uint64_t frame_ = 0;
    std::size_t visited_ = 0;
    std::vector<MeshEffect*> activeEffects_;
    // Which elements lie in each cell of a coarse grid over the screen, so that finding the
    // earlier elements a new one overlaps looks at its neighbours only.
    static constexpr int kGrid = 16;
    std::vector<std::vector<std::uint32_t>> cells_;
    std::size_t usedBatches_ = 0;
    UiRect screenRect_;
    Stats stats_;
};

}  // namespace sky
