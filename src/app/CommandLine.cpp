/*
 * Turns the program's arguments into an Options and starts the game with it. runSkyway copies argv
 * into strings for parseCommandLine, which looks up each option in a constant table; the row's
 * handler checks the value and stores it, or refuses it with a message. Rules that involve several
 * options wait until all arguments are read, so the order on the command line does not matter to
 * them. A refusal travels back as false plus its message, and runSkyway prints it with the usage
 * text and returns 2.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "app/GameRun.h"
#include "app/GameSetup.h"
#include "game/LevelCourse.h"
#include "game/Levels.h"

namespace sky {
namespace {

// from_chars skips no blanks, takes no plus sign, and reports success even when only the front of
// the text is a number. Hence the test that it stopped at the end: "12x" gives 12 with p at the x
// and is refused. Empty text and numbers too large for long long come back as an error in ec.
bool parseInteger(const std::string& text, long long min, long long& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && out >= min;
}

// from_chars takes no minus sign for an unsigned type, so "-1" is refused instead of wrapping
// round to a huge number. Every value the type can hold is accepted, so there is no minimum to
// pass.
bool parseUnsigned(const std::string& text, unsigned long long& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// Fractions and exponents are accepted: "1.5" and "1e3" (1000) pass, while "1.5s" is refused
// because strtod stops at the s.
bool parseSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older error left
    // in it would refuse a good number.
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // strtod reads "inf" and "nan" without an error, so isfinite has to keep them out. Empty text
    // needs its own test: nothing is read, yet the end pointer equals the end of the text.
    return !text.empty() && end == text.c_str() + text.size() && errno == 0 && std::isfinite(out) &&
           out >= 0.0;
}

/// One option: its name, whether a value follows, and what it does. `value` is empty for a
/// flag. A handler returns false with `error` set to refuse the value.
struct OptionRow {
    std::string_view name;
    bool takesValue;
    // Runs while later arguments are still unread, so it can judge only its own value. A rule that
    // depends on another option belongs in checkCombination.
    std::function<bool(Options&, const std::string& value, std::string& error)> apply;
};

// Takes a pointer to member so that one helper serves the bool fields that sit directly in
// Options; those inside `display` need handlers of their own. It returns true so that a handler
// can be a single return statement.
bool flag(bool Options::*member, Options& o) {
    o.*member = true;
    return true;
}

// Refuses only an empty name. Whether the file exists or can be written is not looked at here, and
// a refusal leaves the field as it was.
bool fileName(std::optional<std::string>& field, std::string_view option, const std::string& v,
              std::string& error) {
    if (v.empty()) {
        error = "option " + std::string(option) + " needs a file name";
        return false;
    }
    field = v;
    return true;
}

bool windowSide(std::optional<int>& side, std::string_view option, const std::string& v,
                std::string& error) {
    long long n = 0;
    // The upper bound is tested while the number is still a long long, so the cast to int below
    // cannot lose anything. `n` is compared only when parsing succeeded.
    if (!parseInteger(v, 1, n) || n > 1000000) {
        error = "option " + std::string(option) + " expects a number of pixels, not \"" + v + "\"";
        return false;
    }
    side = static_cast<int>(n);
    return true;
}

bool tiltKeys(Options& o, const std::string& v, std::string& error) {
    const auto comma = v.find(',');
    // Exactly one comma is allowed: "Q,E" splits at index 1 into "Q" and "E", while "Q" and
    // "Q,E,R" are refused.
    if (comma == std::string::npos || v.find(',', comma + 1) != std::string::npos) {
        error = "option --tilt-keys expects two key names such as \"Q,E\", not \"" + v + "\"";
        return false;
    }
    const std::string names[2] = {v.substr(0, comma), v.substr(comma + 1)};
    KeyCode keys[2] = {KeyCode::None, KeyCode::None};
    for (int i = 0; i < 2; ++i) {
        const auto key = keyCodeFromName(names[i]);
        // KeyCode::None can have a name of its own, yet it stands for no key, so a successful
        // lookup is not enough.
        if (!key || *key == KeyCode::None) {
            error = "option --tilt-keys: no key is named \"" + names[i] + "\"";
            return false;
        }
        keys[i] = *key;
    }
    if (keys[0] == keys[1]) {
        error = "option --tilt-keys needs two different keys, not \"" + v + "\"";
        return false;
    }
    o.tiltKeys = std::pair{keys[0], keys[1]};
    return true;
}

bool platformName(Options& o, const std::string& v, std::string& error) {
    // Names are compared exactly, letter case included. The list is written out twice, here and in
    // the message below, so a new platform has to be added to both.
    for (RuntimePlatform p :
         {RuntimePlatform::Linux, RuntimePlatform::Android, RuntimePlatform::Windows,
          RuntimePlatform::MacOS, RuntimePlatform::IPhone}) {
        if (runtimePlatformName(p) == v) {
            o.platform = p;
            return true;
        }
    }
    error = "option --platform expects Linux, Android, Windows, macOS or iOS, not \"" + v + "\"";
    return false;
}

const std::vector<OptionRow>& optionTable() {
    // Built on the first call and kept for the rest of the run. parseCommandLine tells options
    // apart by the addresses of these rows, so they must stay where they are while it works.
    static const std::vector<OptionRow> rows = {
        {"--headless", false, [](Options& o, auto&, auto&) { return flag(&Options::headless, o); }},
        {"--help", false, [](Options& o, auto&, auto&) { return flag(&Options::help, o); }},
        {"-h", false, [](Options& o, auto&, auto&) { return flag(&Options::help, o); }},
        {"--version", false, [](Options& o, auto&, auto&) { return flag(&Options::version, o); }},
        {"--scene", true,
         [](Options& o, const std::string& v, std::string& error) {
             // An empty `scene` means that none was named, so an empty value stored here would
             // look just like a missing option.
             if (v.empty()) {
                 error = "option --scene needs a scene name";
                 return false;
             }
             o.scene = v;
             return true;
         }},
        {"--level", true,
         [](Options& o, const std::string& v, std::string& error) {
             long long n = 0;
             // The upper bound comes from Levels, so the check and its message follow the number
             // of levels. It also keeps the value small enough for the cast to int.
             if (!parseInteger(v, 1, n) || n > Levels::NUMBER_OF_LEVELS) {
                 error = "option --level expects a level number from 1 to " +
                         std::to_string(Levels::NUMBER_OF_LEVELS) + ", not \"" + v + "\"";
                 return false;
             }
             o.level = static_cast<int>(n);
             return true;
         }},
        {"--report", true,
         [](Options& o, const std::string& v, std::string& error) {
             return fileName(o.report, "--report", v, error);
         }},
        {"--frames", true,
         [](Options& o, const std::string& v, std::string& error) {
             long long n = 0;
             // Zero is accepted here; --screenshot, which needs at least one frame, asks for more
             // in checkCombination.
             if (!parseInteger(v, 0, n)) {
                 error = "option --frames expects a whole number of frames, not \"" + v + "\"";
                 return false;
             }
             o.frames = n;
             return true;
         }},
        {"--seconds", true,
         [](Options& o, const std::string& v, std::string& error) {
             double s = 0;
             if (!parseSeconds(v, s)) {
                 error = "option --seconds expects a number of seconds, not \"" + v + "\"";
                 return false;
             }
             o.seconds = s;
             return true;
         }},
        {"--seed", true,
         [](Options& o, const std::string& v, std::string& error) {
             unsigned long long s = 0;
             if (!parseUnsigned(v, s)) {
                 error = "option --seed expects a whole number, not \"" + v + "\"";
                 return false;
             }
             o.seed = s;
             return true;
         }},
        {"--prefs", true,
         [](Options& o, const std::string& v, std::string& error) {
             if (v.empty()) {
                 error = "option --prefs needs a file name";
                 return false;
             }
             o.prefs = v;
             return true;
         }},
        {"--fullscreen", false,
         [](Options& o, auto&, auto&) {
             // This only records the wish. Whether it goes together with the other display options
             // is left to makeWindowSettings, called from checkCombination.
             o.display.fullscreen = true;
             return true;
         }},
        {"--windowed", false,
         [](Options& o, auto&, auto&) {
             o.display.windowed = true;
             return true;
         }},
        {"--width", true,
         [](Options& o, const std::string& v, std::string& error) {
             return windowSide(o.display.width, "--width", v, error);
         }},
        {"--height", true,
         [](Options& o, const std::string& v, std::string& error) {
             return windowSide(o.display.height, "--height", v, error);
         }},
        {"--gles", false,
         [](Options& o, auto&, auto&) {
             o.display.gles = true;
             return true;
         }},
        {"--nosound", false, [](Options& o, auto&, auto&) { return flag(&Options::noSound, o); }},
        {"--screenshot", true,
         [](Options& o, const std::string& v, std::string& error) {
             if (v.empty()) {
                 error = "option --screenshot needs a file name";
                 return false;
             }
             o.screenshot = v;
             return true;
         }},
        {"--audio-out", true,
         [](Options& o, const std::string& v, std::string& error) {
             if (v.empty()) {
                 error = "option --audio-out needs a file name";
                 return false;
             }
             o.audioOut = v;
             return true;
         }},
        {"--drive", true,
         [](Options& o, const std::string& v, std::string& error) {
             return fileName(o.drive, "--drive", v, error);
         }},
        {"--telemetry", true,
         [](Options& o, const std::string& v, std::string& error) {
             return fileName(o.telemetry, "--telemetry", v, error);
         }},
        {"--car", true,
         [](Options& o, const std::string& v, std::string& error) {
             return fileName(o.car, "--car", v, error);
         }},
        {"--autopilot", false,
         [](Options& o, auto&, auto&) { return flag(&Options::autopilot, o); }},
        {"--watch", false, [](Options& o, auto&, auto&) { return flag(&Options::watch, o); }},
        {"--tilt-keys", true, tiltKeys},
        {"--platform", true, platformName},
        {"--touch", false, [](Options& o, auto&, auto&) { return flag(&Options::touch, o); }},
    };
    return rows;
}

/// The options given that act on the player's car.
std::vector<std::string> carOptionsGiven(const Options& o) {
    // The names come out in this fixed order, whatever the order on the command line, and the
    // error message in checkCombination lists them the same way.
    std::vector<std::string> out;
    if (o.drive) out.push_back("--drive");
    if (o.telemetry) out.push_back("--telemetry");
    if (o.car) out.push_back("--car");
    if (o.autopilot) out.push_back("--autopilot");
    return out;
}

/// Rules between options, checked once all are read.
bool checkCombination(Options& o, std::string& error) {
    // This has to come first: it turns the level into a scene name, and the car check further down
    // looks only at `scene`. At this point a scene that is not empty can only have come from
    // --scene.
    if (o.level) {
        if (!o.scene.empty()) {
            error = "options --level and --scene both name the scene to start in; give one";
            return false;
        }
        o.scene = Levels::sceneName(*o.level);
    }
    // The tests run left to right, so *o.level is read only when a level was given. An empty name
    // from levelFileOf means there is no file to watch.
    if (o.watch && (!o.level || levelFileOf(*o.level).empty())) {
        error = "option --watch needs --level N of a level built from its file (1 to " +
                std::to_string(kLevelsWithFiles) + ")";
        return false;
    }
    // Called only for its verdict, so that bad display options are refused before anything starts.
    // GameHost::start works out the settings it uses itself, after filling in whether the run may
    // draw off screen.
    WindowSettings unused;
    if (!makeWindowSettings(o.display, unused, error)) return false;
    // Run without the car they name, these would be ignored: the run would look right and
    // prove nothing.
    if (const auto car = carOptionsGiven(o); !car.empty() && !sceneHasPlayerCar(o.scene)) {
        // Joins the names as a sentence would: one stands alone, two give "--drive and --car", and
        // three give "--drive, --telemetry and --car", because only the last name gets " and "
        // before it.
        std::string names, scenes;
        for (std::size_t i = 0; i < car.size(); ++i)
            names += (i == 0 ? "" : i + 1 == car.size() ? " and " : ", ") + car[i];
        for (const std::string_view s : playerCarScenes())
            scenes += (scenes.empty() ? "" : ", ") + std::string(s);
        // The levels are added as a range to keep the message short. The 60 is written out here
        // and in usageText, not taken from Levels::NUMBER_OF_LEVELS, so a change in the number of
        // levels must be made in these texts too.
        scenes += ", Level1 to Level60";
        // Without a scene named, the game opens on its main menu: say so, since the user
        // named no scene that could be wrong.
        const std::string where = o.scene.empty()
                                      ? ", and without --scene or --level the game starts in \"" +
                                            std::string(kFirstSceneName) +
                                            "\", which has none; add --scene or --level"
                                      : ", and scene \"" + o.scene + "\" has none";
        error = (car.size() == 1 ? "option " : "options ") + names +
                (car.size() == 1 ? " is" : " are") + " for the player's car" + where +
                " (the scenes with a car: " + scenes + ")";
        return false;
    }
    // --headless is no obstacle to a recording: GameHost silences a headless run only when no
    // --audio-out is given.
    if (o.audioOut && o.noSound) {
        error = "option --audio-out records the sound and cannot be used with --nosound";
        return false;
    }
    if (o.screenshot) {
        // `frames` is tested before it is read, and --frames 0 gets through its own handler, so
        // the minimum of one is enforced here.
        if (!o.frames || *o.frames < 1) {
            error =
                "option --screenshot needs --frames N (N of 1 or more): the picture is "
                "taken after frame N";
            return false;
        }
        // A headless run opens no window and gets the NullRenderer, so there is no drawn frame to
        // save.
        if (o.headless) {
            error =
                "option --screenshot needs a window and cannot be used with --headless "
                "(SDL_VIDEODRIVER=offscreen renders without a display)";
            return false;
        }
    }
    return true;
}

}  // namespace

// The text is fixed, with defaults and ranges written out by hand. A new row in optionTable does
// not appear here by itself.
std::string usageText() {
    return "usage: skyway [options]\n"
           "  --headless          no window and no sound device\n"
           "  --scene NAME        start in scene NAME (default: the main menu, MainMenuScene)\n"
           "  --level N           start in level N (1 to 60)\n"
           "  --report FILE       write what happened in the run (JSON) when it ends\n"
           "  --frames N          run N frames, then exit\n"
           "  --seconds S         run S seconds of frame time, then exit\n"
           "  --seed N            seed of the random numbers (default 1)\n"
           "  --prefs FILE        stored preferences file\n"
           "  --fullscreen        fill the screen at the desktop's resolution\n"
           "  --windowed          in a window (the default)\n"
           "  --width W           window width in pixels (default 1280)\n"
           "  --height H          window height in pixels (default 720)\n"
           "  --gles              draw with OpenGL ES 3.0, as on a phone\n"
           "  --nosound           no sound\n"
           "  --audio-out FILE    record the sound into a WAV file instead of playing it,\n"
           "                      60 frames to a second of game time (also --headless)\n"
           "  --screenshot FILE   with --frames N: save frame N as a PNG, then exit\n"
           "  --drive FILE        drive the player's car from a scripted input timeline\n"
           "  --telemetry FILE    write the player's car's state once per physics step as CSV\n"
           "  --car FILE          the player's car's settings (JSON) over the default ones\n"
           "  --autopilot         an AI driver takes the player's car round the course\n"
           "                      (these four: in the scenes with a car: sandbox, TestCourse\n"
           "                      and the levels)\n"
           "  --watch             with --level N: build the level again whenever its file\n"
           "                      changes, keeping the camera\n"
           "  --tilt-keys L,R     keys that tilt a pretend phone (key names, e.g. Q,E)\n"
           "  --platform NAME     act as on NAME (Android: the phone's controls)\n"
           "  --touch             input as on a phone: touch controls, the mouse as a finger\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "A gamepad drives in every scheme: left stick or triggers for the pedals, left\n"
           "stick to steer, right stick to look; A hand brake, B horn, X engine, Y camera,\n"
           "shoulders gear down and up, Start pause, Back restart.\n";
}

// Stops at the first problem. Options applied before it stay in `o`, so the caller must not use
// `o` after a false return.
bool parseCommandLine(const std::vector<std::string>& args, Options& o, std::string& error) {
    const auto& table = optionTable();
    // Holds rows, not names, so "-h" and "--help" count as two different options although both set
    // `help`.
    std::vector<const OptionRow*> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The whole argument has to equal a row's name. Short forms such as "--lev" and joined
        // ones such as "--level=5" match nothing and end as unknown options.
        const OptionRow* row = nullptr;
        for (const auto& r : table)
            if (r.name == a) row = &r;
        if (!row) {
            error = "unknown option \"" + a + "\"";
            return false;
        }
        // The last one winning would quietly drop the other: which was meant is not known.
        if (std::find(seen.begin(), seen.end(), row) != seen.end()) {
            error = "option " + a + " is given more than once";
            return false;
        }
        seen.push_back(row);
        std::string value;
        if (row->takesValue) {
            // Without this test an option at the end of the line, such as a lone "--level", would
            // read past the end of `args`.
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            // The next argument is the value whatever it looks like: "--scene --touch" names a
            // scene "--touch". Moving `i` on keeps the loop from reading the value again as an
            // option.
            value = args[++i];
        }
        // The handler has already put its message in `error`, so it is passed on unchanged. A flag
        // gets an empty value.
        if (!row->apply(o, value, error)) return false;
    }
    return checkCombination(o, error);
}

int runSkyway(int argc, char** argv) {
    // Skips the program's name in argv[0], so argc must be at least 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!parseCommandLine(args, options, error)) {
        std::fprintf(stderr, "skyway: %s\n%s", error.c_str(), usageText().c_str());
        return 2;
    }
    // Reached only when the whole command line was accepted: "--help --level 0" prints the error
    // and returns 2, not 0. With both --help and --version given, help wins.
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("skyway %s\n", SKYWAY_VERSION);
        return 0;
    }
    // The status of the game becomes the program's own.
    return runGame(options);
}

}  // namespace sky
