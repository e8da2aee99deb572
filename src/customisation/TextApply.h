#pragma once
// The player's text on the car: when it starts, the car's 3D text (on the model's decal
// anchor) shows the broken text of FormatTextHolder. The car prefab puts one on every car,
// so each level and the menu's car carry it; the menu's car follows the paint panel's
// typing (ShowAll).
//
// The decal's font bakes the Latin scripts (ASCII, Latin-1 and Latin Extended-A: é, ñ, ü,
// ß, ő, ł and the like), the usual punctuation and a few signs. The text is stored as typed
// whatever it holds; on the car a character the font lacks is drawn as the font's
// replacement mark, and invisible joiners and accents typed as separate marks that the font
// lacks are left out, so the letter shows without a box after it; Romanian's comma
// letters take their cedilla look-alikes and a capital sharp s is written "SS" (DecalText).
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class ComponentRegistry;
class Engine;
class Font;
class GameObject;
class TextMesh;

class TextApply : public Component {
public:
    Ref<TextMesh> textMesh;  ///< the car's 3D text

    /// What the decal draws of `text` with `font` (null: the default font). See above.
    static std::string DecalText(const Font* font, std::string_view text);
    /// The decal shows `text` (already broken into lines).
    void Show(const std::string& text);
    /// Every started TextApply in the scene shows `text` (the menu's car while typing).
    static void ShowAll(Engine& engine, const std::string& text);
    /// Gives `car` a TextApply for the first 3D text below it (the model's decal); null when
    /// there is none.
    static TextApply* AddTo(GameObject& car);

    /// Registers the type for scene files, as "TextApply".
    static void Register(ComponentRegistry& registry);

    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("textMesh", textMesh);
    }

private:
    bool started_ = false;
};

}  // namespace sky
