#pragma once
// The car's text as the levels show it (broken into lines) for this run of the app. The menu
// keeps it current when the player saves a text; a FormatTextHolder in a scene loaded before
// the levels fills it from the store when it starts, so a text saved in an earlier run shows
// without the paint panel ever being opened.
#include <string>

#include "platform/core/Component.h"

namespace sky {

class FormatTextHolder : public Component {
public:
    static inline std::string formatedText;

    static void SetFormatedText(std::string formated);
    static const std::string& GetFormatedText() { return formatedText; }
    /// Whether anything filled the holder in this run (a level started straight from the
    /// command line finds it empty and reads the store itself).
    static bool IsSet() { return set_; }
    /// Back to the state of a fresh run (tests).
    static void Reset();

    void onStart() override;

private:
    static inline bool set_ = false;
};

}  // namespace sky
