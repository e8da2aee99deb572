/*
 * Sets the frame rate, then walks a chain of bridge calls in which each step needs the values
 * before it: activity, resources and application info, icon, bitmap, colour, task description. A
 * throw at any link skips the rest, so the description is set whole or not at all.
 */
#include "services/AppStyle.h"

#include <exception>

#include "platform/app/AndroidBridge.h"
#include "platform/app/AppServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace sky {

void AppStyle::onStart() {
    AppServices* app = engine().system<AppServices>();
    if (!app) return;
    app->setTargetFrameRate(frameRate);
    try {
        AndroidBridge& android = app->androidBridge();
        const AndroidValue activity =
            android.getStaticField(kAndroidActivityClass, "currentActivity");
        const AndroidValue resources = android.call(activity, "getResources", {});
        const AndroidValue info = android.call(activity, "getApplicationInfo", {});
        // On Android this field holds a resource id, not an image, so decodeResource needs the
        // resources too.
        const AndroidValue icon = android.getField(info, "icon");
        const AndroidValue bitmap = android.callStatic("android.graphics.BitmapFactory",
                                                       "decodeResource", {resources, icon});
        // Android's float overload of rgb takes parts from 0 to 1, hence the division by 255.
        const AndroidValue colour = android.callStatic(
            "android.graphics.Color", "rgb", {24.0f / 255.0f, 25.0f / 255.0f, 30.0f / 255.0f});
        const AndroidValue description = android.construct(
            "android.app.ActivityManager$TaskDescription", {app->productName(), bitmap, colour});
        android.call(activity, "setTaskDescription", {description});
    } catch (const std::exception& e) {
        Log::info(std::string("Exception: ") + e.what());
    }
}

}  // namespace sky
