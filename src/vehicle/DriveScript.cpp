/*
 * Turns drive text into rows sorted by time and looks rows up by time. Text flows from load
 * through parse, which splits each line into fields, checks them and appends one row; the first
 * bad line ends the parse with its number and no script. The strictly rising times that parse
 * enforces are what let indexAt use a binary search.
 */
#include "vehicle/DriveScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/core/Fields.h"
#include "platform/core/FileRead.h"

namespace sky {
namespace {

std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        // A run of separators counts as one, so "1, 0" gives two fields and no field is ever
        // empty. Taking '\r' as a separator lets files with Windows line ends parse.
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            if (!cur.empty()) out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

// Accepts a number only if it fills the whole field: "0.5x" stops at the x, "1e999" sets errno and
// "nan" fails the finite test. Expects a field that is not empty, as splitFields gives. errno is
// cleared first because strtod leaves it alone on success.
bool parseNumber(const std::string& s, double& out) {
    errno = 0;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && errno == 0 && std::isfinite(out);
}

}  // namespace

std::optional<DriveScript> DriveScript::parse(std::string_view text, const std::string& name,
                                              std::string* error) {
    DriveScript script;
    int lineNo = 0;
    auto fail = [&](const std::string& what) -> std::optional<DriveScript> {
        if (error) *error = name + ":" + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    std::size_t pos = 0;
    // With <=, text that ends in a newline gives one more, empty line, which is skipped below.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        const auto fields = splitFields(line);
        if (fields.empty() || fields[0][0] == '#') continue;
        if (fields.size() < 4)
            return fail("expected time, vertical, horizontal and handbrake, found " +
                        std::to_string(fields.size()) + " field(s)");
        DriveRow row;
        double v[4];
        const char* names[] = {"time", "vertical", "horizontal", "handbrake"};
        // Fields go into messages escaped and cut short: the file may hold any bytes.
        std::string shown[4];
        for (int i = 0; i < 4; ++i) {
            const std::string& f = fields[static_cast<std::size_t>(i)];
            shown[i] = printableText(f, 40);
            if (!parseNumber(f, v[i]))
                return fail(std::string("expected a number for ") + names[i] + ", found " +
                            quotedText(f, 40));
        }
        if (v[0] < 0) return fail("time " + shown[0] + " is negative");
        // Equal times are refused too, so one moment never has two rows in force.
        if (!script.rows_.empty() && v[0] <= script.rows_.back().time)
            return fail("time " + shown[0] + " does not come after the previous row's");
        for (int i = 1; i <= 2; ++i)
            if (v[i] < -1 || v[i] > 1)
                return fail(std::string(names[i]) + " " + shown[i] + " is outside -1 … 1");
        if (v[3] != 0 && v[3] != 1) return fail("handbrake " + shown[3] + " is neither 0 nor 1");
        row.time = v[0];
        row.verticalInput = static_cast<float>(v[1]);
        row.horizontalInput = static_cast<float>(v[2]);
        row.handbrake = v[3] == 1;
        for (std::size_t i = 4; i < fields.size(); ++i) {
            const std::string& k = fields[i];
            // The '#' must start a field: in "20 0 0.3 1 mode # note" the key counts and the note
            // is ignored.
            if (k[0] == '#') break;  // a comment after the keys
            if (k == "up")
                row.gearUp = true;
            else if (k == "down")
                row.gearDown = true;
            else if (k == "mode")
                row.toggleMode = true;
            else if (k == "engine")
                row.engineKey = true;
            else
                return fail("unknown key " + quotedText(k, 40) +
                            " (keys are up, down, mode, engine)");
        }
        script.rows_.push_back(row);
    }
    if (script.rows_.empty()) {
        lineNo = std::max(lineNo - 1, 0);
        return fail("no rows");
    }
    return script;
}

std::optional<DriveScript> DriveScript::load(const std::string& path, std::string* error) {
    std::string text, why;
    if (!readDataFile(path, kMaxDataFileBytes, text, &why)) {
        if (error) *error = path + ": cannot open the drive file: " + why;
        return std::nullopt;
    }
    return parse(text, path, error);
}

// upper_bound finds the first row later than `time`, and the one before it is in force. With rows
// at 0, 12.5 and 20, time 12.5 finds index 2 and gives 1, time -1 gives -1, and time 100 stays on
// the last row, 2.
int DriveScript::indexAt(double time) const {
    auto it = std::upper_bound(rows_.begin(), rows_.end(), time,
                               [](double t, const DriveRow& r) { return t < r.time; });
    return static_cast<int>(it - rows_.begin()) - 1;
}

// The pointer leads into rows_, so it must not outlive the script.
const DriveRow* DriveScript::rowAt(double time) const {
    const int i = indexAt(time);
    return i < 0 ? nullptr : &rows_[static_cast<std::size_t>(i)];
}

}  // namespace sky
