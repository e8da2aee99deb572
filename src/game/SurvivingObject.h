#pragma once
// Objects that live through scene loads and exist once: the level music, the applause
// player and the advert service. Each level brings a copy, which gives way to the one that
// came through the load.
#include <string_view>

namespace sky {

class Component;

/// Called from the component's wake-up. When another live object carries `tag`, removes
/// the component's object (silencing its sounds at once) and returns false; otherwise marks
/// it to survive scene loads and returns true.
bool keepFirstOfTag(Component& component, std::string_view tag);

}  // namespace sky
