#include "customisation/TextApply.h"

#include <algorithm>

#include "customisation/CarText.h"
#include "customisation/FormatTextHolder.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Font.h"
#include "platform/render/TextMesh.h"

namespace sky {
namespace {

bool combiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

bool invisibleJoiner(char32_t c) {
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F);
}

/// Letters of Latin scripts beyond the atlas that have a look-alike in it: Romanian's
/// comma letters as written before they had their own (with a cedilla), the capital sharp s
/// as it is written in capitals.
std::u32string_view lookAlike(char32_t c) {
    switch (c) {
        case U'\u0218':
            return U"\u015E";
        case U'\u0219':
            return U"\u015F";
        case U'\u021A':
            return U"\u0162";
        case U'\u021B':
            return U"\u0163";
        case U'\u1E9E':
            return U"SS";
        default:
            return {};
    }
}

TextMesh* findText(Transform& t) {
    if (auto* text = t.gameObject().getComponent<TextMesh>()) return text;
    for (Transform* c : t.children())
        if (TextMesh* text = findText(*c)) return text;
    return nullptr;
}

}  // namespace

TextApply* TextApply::AddTo(GameObject& car) {
    TextMesh* decal = findText(car.transform());
    if (!decal) return nullptr;
    auto& apply = car.addComponent<TextApply>();
    apply.textMesh.reset(decal);
    return &apply;
}

std::string TextApply::DecalText(const Font* font, std::string_view text) {
    std::u32string out;
    for (char32_t c : DecodeUtf8(text)) {
        if (c == U'\n') {
            out.push_back(c);
            continue;
        }
        const bool known = font && font->hasGlyph(c);
        if (!known && (combiningMark(c) || invisibleJoiner(c))) continue;
        if (!known) {
            if (const std::u32string_view s = lookAlike(c);
                !s.empty() && font &&
                std::all_of(s.begin(), s.end(), [&](char32_t l) { return font->hasGlyph(l); })) {
                out.append(s);
                continue;
            }
        }
        // Other controls have no picture in any font and only a break is meant here.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        out.push_back(c);
    }
    return EncodeUtf8(out);
}

void TextApply::Show(const std::string& text) {
    TextMesh* mesh = textMesh.get();
    if (!mesh) return;
    const Font* font = mesh->font ? mesh->font.get() : Font::defaultFont().get();
    mesh->text = DecalText(font, text);
}

void TextApply::ShowAll(Engine& engine, const std::string& text) {
    for (TextApply* a : engine.findObjectsOfType<TextApply>())
        if (a->started_) a->Show(text);
}

void TextApply::Register(ComponentRegistry& registry) {
    registry.add<TextApply>("TextApply");
}

void TextApply::onStart() {
    started_ = true;
    if (!textMesh) {
        Log::error(gameObject().name() + ": TextApply has no 3D text; the car shows no text");
        return;
    }
    // A level started straight from the command line has had no scene to fill the holder;
    // it reads the store itself rather than show a blank car.
    if (!FormatTextHolder::IsSet())
        FormatTextHolder::SetFormatedText(CarText::FormatText(CarText::GetText(engine())));
    Show(FormatTextHolder::GetFormatedText());
}

}  // namespace sky
