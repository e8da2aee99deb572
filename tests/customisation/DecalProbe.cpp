/*
 * Reduces a car's decal and a font's layout to plain strings and numbers that tests can compare;
 * both functions only read.
 */
#include "customisation/DecalProbe.h"

#include "customisation/TextApply.h"
#include "platform/core/GameObject.h"
#include "platform/render/Font.h"
#include "platform/render/TextMesh.h"

namespace sky::test {

std::optional<std::string> decalText(const GameObject& car) {
    const auto* apply = car.getComponent<TextApply>();
    const TextMesh* mesh = apply ? apply->textMesh.get() : nullptr;
    // A car without a TextApply and one whose mesh is unset both give nullopt, while an empty
    // decal still gives a string.
    if (!mesh) return std::nullopt;
    return mesh->text;
}

std::vector<float> glyphUs(const Font& font, const std::string& text) {
    std::vector<float> us;
    // Keeps the left edge of each quad, in layout order.
    for (const GlyphQuad& q : font.layout(text, TextLayoutOptions{}).quads) us.push_back(q.uvMin.x);
    return us;
}

}  // namespace sky::test
