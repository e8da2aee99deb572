#pragma once
// The root of a UI tree drawn over the 3D view. Its rectangle covers the screen, scaled from
// a reference resolution so that layouts designed at 1920x1080 hold on phone and desktop
// aspect ratios alike: the scale is the geometric blend of the width ratio and the height
// ratio (matchWidthOrHeight 0 follows the width only, 1 the height only, 0.5 both halfway).
//
// A canvas placed inside another canvas is simply part of the outer tree.
#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"

namespace sky {

class RectTransform;

class Canvas : public Component {
public:
    Vec2 referenceResolution{1920.0f, 1080.0f};  ///< canvas units the layout is designed in
    float matchWidthOrHeight = 0.5f;             ///< 0 = width, 1 = height
    int sortingOrder = 0;                        ///< higher draws on top and is hit first

    /// Screen pixels per canvas unit for a screen of the given size.
    static float scaleFor(const Vec2& screenPixels, const Vec2& referenceResolution,
                          float matchWidthOrHeight);
    float scaleFactor() const { return scale_; }
    /// The canvas rectangle in canvas units.
    Vec2 size() const { return screen_ / scale_; }
    Vec2 screenSize() const { return screen_; }

    /// Fits the canvas to a screen of this many pixels and lays its tree out.
    void fitScreen(const Vec2& screenPixels);
    /// No canvas above it: this one is scaled and drawn on its own.
    bool isRootCanvas() const;
    RectTransform& rectTransform();

    void onAwake() override;
    void onEnable() override;
    void onDisable() override;

    template <class V>
    void fields(V& v) {
        v("referenceResolution", referenceResolution);
        v("matchWidthOrHeight", matchWidthOrHeight);
        v("sortingOrder", sortingOrder);
    }

private:
    RectTransform* rect_ = nullptr;
    Vec2 screen_{1920.0f, 1080.0f};
    float scale_ = 1.0f;
};

}  // namespace sky
