/*
 * Checks the two-way table between key codes and their names, then the step from an SDL key to a
 * key code. The name tests take each code below kKeyCodeCount out to its name and back, and look
 * up the names that bindings and menus use. The SDL test feeds pairs of keycode and scancode to
 * keyCodeFromSdl: a keycode it knows wins over the scancode, and the scancode decides when the
 * keycode is unknown. The tests share no state.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/input/KeyCode.h"
#include "platform/input/SdlInput.h"

namespace sky {
namespace {

TEST(InputKeyCodes, EveryNameIsUniqueAndMapsBack) {
    // Compares the text of the names, not their addresses. It holds views, so the storage behind a
    // name must outlive the loop pass that read it.
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < kKeyCodeCount; ++i) {
        const auto key = static_cast<KeyCode>(i);
        const std::string_view name = keyName(key);
        EXPECT_TRUE(seen.insert(name).second) << "duplicate name " << name;
        // Fatal on failure, because the next line dereferences the optional.
        ASSERT_TRUE(keyCodeFromName(name).has_value()) << name;
        EXPECT_EQ(*keyCodeFromName(name), key) << name;
    }
    EXPECT_FALSE(keyCodeFromName("Shift").has_value());
    EXPECT_FALSE(keyCodeFromName("t").has_value());  // names are exact
    // A code with no entry must still give a name, here that of the None key.
    EXPECT_EQ(keyName(static_cast<KeyCode>(100000)), "None");
}

TEST(InputKeyCodes, TheGameBindingsAndMenusFindTheirKeys) {
    // The default command bindings and the keys menus and screens read.
    for (const char* name : {"O",
                             "LeftShift",
                             "LeftControl",
                             "E",
                             "Q",
                             "L",
                             "K",
                             "J",
                             "H",
                             "R",
                             "P",
                             "F",
                             "T",
                             "B",
                             "Space",
                             "C",
                             "I",
                             "Escape",
                             "Return",
                             "UpArrow",
                             "DownArrow",
                             "LeftArrow",
                             "RightArrow",
                             "W",
                             "A",
                             "S",
                             "D",
                             "Alpha1",
                             "F1",
                             "Mouse0",
                             "JoystickButton0"})
        EXPECT_TRUE(keyCodeFromName(name).has_value()) << name;
    // The loop shows only that the names exist; these three pin the code each one belongs to, so
    // swapped entries would show.
    EXPECT_EQ(keyName(KeyCode::T), "T");
    EXPECT_EQ(keyName(KeyCode::LeftShift), "LeftShift");
    EXPECT_EQ(keyName(KeyCode::Space), "Space");
}

TEST(InputKeyCodes, SdlKeysTranslate) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        KeyCode expected;
    };
    const Case cases[] = {
        {SDLK_t, SDL_SCANCODE_T, KeyCode::T},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, KeyCode::Space},
        {SDLK_1, SDL_SCANCODE_1, KeyCode::Alpha1},
        {SDLK_KP_1, SDL_SCANCODE_KP_1, KeyCode::Keypad1},
        {SDLK_UP, SDL_SCANCODE_UP, KeyCode::UpArrow},
        {SDLK_F1, SDL_SCANCODE_F1, KeyCode::F1},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KeyCode::Return},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KeyCode::Escape},
        // The Android back key is Escape.
        {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, KeyCode::Escape},
        // A layout puts 'z' where QWERTY has Y: the key means what it says.
        {SDLK_z, SDL_SCANCODE_Y, KeyCode::Z},
        // A Cyrillic layout: the letter is unknown to us, the key's place decides.
        {0x0444, SDL_SCANCODE_A, KeyCode::A},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, KeyCode::None},
    };
    // The expected key's name goes into the message, since the rows all fail on the same source
    // line.
    for (const auto& c : cases)
        EXPECT_EQ(keyCodeFromSdl(c.sym, c.scan), c.expected) << keyName(c.expected);
}

}  // namespace
}  // namespace sky
