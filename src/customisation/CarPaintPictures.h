#pragma once
// The paint panel's fourteen pictures of the car, one per swatch, rendered by the game from
// the car's own model in each swatch colour, so the pictures always show the car the player
// drives (a designer's new model brings new pictures with it).
//
// How they are made: a small studio (the model on a stage, a sun, a camera) is built far
// below the scene, drawn once per colour through the scene's renderer with the scene's UI
// and suns set aside for that moment, read back, and cut to kWidth x kHeight. Nothing of it
// reaches the screen: the frame that follows draws the scene again before it is shown.
// With the null renderer (headless runs) or without the model the pictures are plain
// placeholders: a card in the swatch colour, so the panel still shows which paint is chosen.
//
// Use (the paint panel's CarColor does this when its scene gives no pictures):
//   const auto& pictures = CarPaintPictures::pictures(engine);   // made once per run
//   preview.sprite = pictures[swatch];
#include <array>
#include <string>

#include "platform/core/MathUtil.h"
#include "platform/render/Image.h"
#include "platform/ui/Sprite.h"

namespace sky {

class Engine;

class CarPaintPictures {
public:
    static constexpr int kCount = 14;
    static constexpr int kWidth = 512;   ///< px
    static constexpr int kHeight = 288;  ///< px

    /// The pictures in swatch order, made on the first call and kept for the app run
    /// (placeholders made headless are made again once a GPU renderer is there).
    static const std::array<Sprite, kCount>& pictures(Engine& engine);

    /// Renders the car in each swatch colour now. False with `why` set (and placeholders in
    /// `out`) when there is no GPU renderer or no car model.
    static bool render(Engine& engine, std::array<Sprite, kCount>& out, std::string* why);
    /// The car in `paint`, as a picture of kWidth x kHeight; empty with `why` set when it
    /// cannot be rendered.
    static Image renderOne(Engine& engine, const Color& paint, std::string* why);
    /// A placeholder card in `paint`.
    static Sprite placeholder(const Color& paint);
    /// A picture read back (top row first) as a sprite.
    static Sprite toSprite(const Image& image);

    /// Forgets the pictures made (tests).
    static void reset();
};

}  // namespace sky
