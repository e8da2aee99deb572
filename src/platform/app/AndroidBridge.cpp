/*
 * Every method ends in one helper that throws an AndroidError naming the class, field or method
 * asked for, so a caller that logs the message shows which call failed.
 */
#include "platform/app/AndroidBridge.h"

namespace sky {
namespace {

// Being noreturn lets the methods below, which promise a value, end in this call without a return
// statement. It must throw on every path, as returning would be undefined.
[[noreturn]] void unavailable(std::string_view what) {
    throw AndroidError("Android is not available on this device: cannot reach " +
                       std::string(what));
}

}  // namespace

AndroidValue DesktopAndroidBridge::getStaticField(std::string_view className,
                                                  std::string_view field) {
    unavailable(std::string(className) + "." + std::string(field));
}

AndroidValue DesktopAndroidBridge::callStatic(std::string_view className, std::string_view method,
                                              const AndroidArgs&) {
    unavailable(std::string(className) + "." + std::string(method) + "()");
}

// The message names just the field, since the value passed in carries no class name.
AndroidValue DesktopAndroidBridge::getField(const AndroidValue&, std::string_view field) {
    unavailable("field " + std::string(field));
}

AndroidValue DesktopAndroidBridge::call(const AndroidValue&, std::string_view method,
                                        const AndroidArgs&) {
    unavailable("method " + std::string(method) + "()");
}

AndroidValue DesktopAndroidBridge::construct(std::string_view className, const AndroidArgs&) {
    unavailable("new " + std::string(className));
}

}  // namespace sky
