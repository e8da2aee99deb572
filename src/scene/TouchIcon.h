#pragma once
// Pictures for the level's UI drawn by the game itself: a rounded panel, discs and rings for
// buttons and sticks, a steering wheel, arrows and the pause sign. A level file names the
// shape; the component hands the picture to the UI image on its object when it wakes, so
// the touch controls need no image files.
#include <array>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/ui/Sprite.h"

namespace sky {

class TouchIcon : public Component {
public:
    enum class Shape : int {
        RoundedRect = 0,  ///< a panel or button of any size (sliced: the corners keep their size)
        Disc = 1,
        Ring = 2,
        SteeringWheel = 3,
        ArrowLeft = 4,
        ArrowRight = 5,
        ArrowUp = 6,
        ArrowDown = 7,
        Pause = 8,
        ArrowButtonLeft = 9,  ///< an arrow on a faint disc: a steering button in one picture
        ArrowButtonRight = 10,
    };

    Shape shape = Shape::RoundedRect;

    /// The picture of a shape, made once and shared by every image that shows it.
    static const Sprite& sprite(Shape shape);

    void onAwake() override;

    template <class V>
    void fields(V& v) {
        v("shape", shape);
    }
};

constexpr std::array<std::string_view, 11> enumNames(TouchIcon::Shape) {
    return {"RoundedRect", "Disc",      "Ring",  "SteeringWheel",   "ArrowLeft",       "ArrowRight",
            "ArrowUp",     "ArrowDown", "Pause", "ArrowButtonLeft", "ArrowButtonRight"};
}

}  // namespace sky
