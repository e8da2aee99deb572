/*
 * Writes to the app services' own analytics switches through a reference on awake, and does
 * nothing when the engine has no app services.
 */
#include "services/AnalyticsDisabler.h"

#include "platform/app/AppServices.h"
#include "platform/core/Engine.h"

namespace sky {

void AnalyticsDisabler::onAwake() {
    AppServices* app = engine().system<AppServices>();
    if (!app) return;
    AnalyticsSwitches& a = app->analytics();
    a.initializeOnStartup = false;
    a.enabled = false;
    a.performanceReportingEnabled = false;
    a.limitUserTracking = true;
    a.deviceStatsEnabled = false;
}

}  // namespace sky
