/*
 * Maps a command to its four fields in a Controls record through a table of member pointers. Table
 * and Command enum expand from the same macro list, so a command's number is its row index.
 */
#include "scene/Controls.h"

#include "platform/ui/Button.h"

namespace sky {
namespace {

struct Row {
    bool Controls::*keyEnabled;
    bool Controls::*buttonEnabled;
    KeyCode Controls::*key;
    Ref<Button> Controls::*button;
    std::string_view name;
};

constexpr std::array<Row, Controls::kCommandCount> kRows = {{
#define SKYWAY_CONTROLS_ROW(key, button, def)                                                      \
    {&Controls::enable_##key##_Input_key, &Controls::enable_##key##_Button_Mobile, &Controls::key, \
     &Controls::button, #key},
    SKYWAY_CONTROLS_COMMANDS(SKYWAY_CONTROLS_ROW)
#undef SKYWAY_CONTROLS_ROW
}};

constexpr int kListed = 0
#define SKYWAY_CONTROLS_COUNT(key, button, def) +1
    SKYWAY_CONTROLS_COMMANDS(SKYWAY_CONTROLS_COUNT)
#undef SKYWAY_CONTROLS_COUNT
    ;
// A short list would otherwise compile and leave trailing rows with null member pointers.
static_assert(kListed == Controls::kCommandCount, "one row per command");

const Row& row(Controls::Command c) {
    const int i = static_cast<int>(c);
    // A number outside the enum, such as 17 or -1, falls back to row 0, manualOrAutoGears.
    return kRows[static_cast<std::size_t>(i >= 0 && i < Controls::kCommandCount ? i : 0)];
}

}  // namespace

Controls::Binding Controls::binding(Command c) {
    const Row& r = row(c);
    // The references point into this object, so a Binding must not outlive it.
    return Binding{this->*r.keyEnabled, this->*r.buttonEnabled, this->*r.key, this->*r.button};
}

std::string_view Controls::commandName(Command c) {
    return row(c).name;
}

}  // namespace sky
