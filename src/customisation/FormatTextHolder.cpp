/*
 * Holds the broken car text in static members shared by the whole run; onStart refills them from
 * the store, replacing what was there.
 */
#include "customisation/FormatTextHolder.h"

#include <utility>

#include "customisation/CarText.h"
#include "platform/core/GameObject.h"

namespace sky {

void FormatTextHolder::SetFormatedText(std::string formated) {
    formatedText = std::move(formated);
    set_ = true;
}

void FormatTextHolder::Reset() {
    formatedText.clear();
    set_ = false;
}

void FormatTextHolder::onStart() {
    SetFormatedText(CarText::FormatText(CarText::GetText(engine())));
}

}  // namespace sky
