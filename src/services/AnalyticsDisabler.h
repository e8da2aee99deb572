#pragma once
// Switches off the platform's own usage analytics and performance reporting before anything
// else in its scene starts.
#include "platform/core/Component.h"

namespace sky {

class AnalyticsDisabler : public Component {
public:
    void onAwake() override;
};

}  // namespace sky
