#pragma once
// The menu's pictures, drawn by the game: rounded buttons and panels, the padlock of a
// locked level, the play triangle, the back arrow, the sound switch's two states, a star
// and a cog. A scene file names the shape; the picture goes to the UI image on the object
// when it wakes, so the menu needs no image files. An icon on the music button also hands
// the two sound pictures to the menu music, which swaps them as the switch flips.
#include <array>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"
#include "platform/ui/Sprite.h"

namespace sky {

class Music;

class MenuIcon : public Component {
public:
    enum class Shape : int {
        Panel = 0,  ///< rounded corners of a panel (sliced)
        Pill = 1,   ///< a button with fully rounded ends (sliced)
        Lock = 2,
        Play = 3,
        Back = 4,
        SoundOn = 5,
        SoundOff = 6,
        Star = 7,
        Cog = 8,
        Disc = 9,
        Ring = 10,  ///< the outline of a rounded rectangle (sliced): the focus frame
    };
    static constexpr int kShapeCount = 11;

    Shape shape = Shape::Panel;
    /// The picture's own colour. White pictures take their colour from the image; a button
    /// whose image the game tints (the carousel's play button, tinted white or grey) keeps
    /// its colour in the picture.
    Color paint{1.0f, 1.0f, 1.0f, 1.0f};
    /// Receives the SoundOn and SoundOff pictures.
    Ref<Music> music;

    static const Sprite& sprite(Shape shape, Color paint = Color(1.0f, 1.0f, 1.0f, 1.0f));

    void onAwake() override;

    template <class V>
    void fields(V& v) {
        v("shape", shape);
        v("paint", paint);
        v("music", music);
    }
};

constexpr std::array<std::string_view, MenuIcon::kShapeCount> enumNames(MenuIcon::Shape) {
    return {"Panel",    "Pill", "Lock", "Play", "Back", "SoundOn",
            "SoundOff", "Star", "Cog",  "Disc", "Ring"};
}

}  // namespace sky
