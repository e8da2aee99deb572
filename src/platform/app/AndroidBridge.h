#pragma once
// The bridge to Android's framework objects: read a static field, call a static or an
// instance method, read a field, construct an object. Each call either returns a value or
// throws std::runtime_error, as the Java side does; callers catch it at the call site.
//
// On a desktop there is no Android: DesktopAndroidBridge throws from every call, as a device
// without Android would, so code like the recent-apps styling logs its one line and goes on.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sky {

/// The activity class of our Android build (SDL's), whose static field "currentActivity"
/// holds the running activity.
inline constexpr std::string_view kAndroidActivityClass = "org.libsdl.app.SDLActivity";

/// A Java object held by the bridge; opaque to the game.
class AndroidObject {
public:
    virtual ~AndroidObject() = default;
};

/// Nothing, a boolean, an int, a float, a string or an object.
using AndroidValue =
    std::variant<std::monostate, bool, int, float, std::string, std::shared_ptr<AndroidObject>>;
using AndroidArgs = std::vector<AndroidValue>;

/// What every failing bridge call throws.
class AndroidError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    virtual AndroidValue getStaticField(std::string_view className, std::string_view field) = 0;
    virtual AndroidValue callStatic(std::string_view className, std::string_view method,
                                    const AndroidArgs& args) = 0;
    virtual AndroidValue getField(const AndroidValue& object, std::string_view field) = 0;
    virtual AndroidValue call(const AndroidValue& object, std::string_view method,
                              const AndroidArgs& args) = 0;
    virtual AndroidValue construct(std::string_view className, const AndroidArgs& args) = 0;
};

class DesktopAndroidBridge final : public AndroidBridge {
public:
    AndroidValue getStaticField(std::string_view className, std::string_view field) override;
    AndroidValue callStatic(std::string_view className, std::string_view method,
                            const AndroidArgs& args) override;
    AndroidValue getField(const AndroidValue& object, std::string_view field) override;
    AndroidValue call(const AndroidValue& object, std::string_view method,
                      const AndroidArgs& args) override;
    AndroidValue construct(std::string_view className, const AndroidArgs& args) override;
};

}  // namespace sky
