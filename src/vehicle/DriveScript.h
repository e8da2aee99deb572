#pragma once
// A scripted input timeline for the car, for designers trying a course and for tests.
//
// A drive file is plain text, one row per line, fields separated by spaces or commas:
//
//   # time  vertical  horizontal  handbrake  keys...
//   0       1         0           0
//   12.5    -1        0           0
//   20      0         0.3         1          mode down
//
// From its time (seconds of game time since the level started) a row's pedal, steering and
// handbrake hold until the next row. The keys are pressed once at the row's time:
// "up" and "down" shift a manual gearbox, "mode" toggles automatic/manual, "engine" is the
// engine start/stop key. Times must rise from row to row; the pedal and the steering lie in
// -1 … 1 and the handbrake is 0 or 1. Lines starting with '#' and empty lines are skipped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

struct DriveRow {
    double time = 0;  ///< s of game time
    float verticalInput = 0;
    float horizontalInput = 0;
    bool handbrake = false;  ///< held
    bool gearUp = false;     ///< key presses at this row's time
    bool gearDown = false;
    bool toggleMode = false;
    bool engineKey = false;
};

class DriveScript {
public:
    /// Parses drive text; `name` names it in messages ("drive.txt:3: ...").
    static std::optional<DriveScript> parse(std::string_view text, const std::string& name,
                                            std::string* error);
    /// Reads a drive file: a regular file of at most kMaxDataFileBytes (FileRead.h).
    static std::optional<DriveScript> load(const std::string& path, std::string* error);

    const std::vector<DriveRow>& rows() const { return rows_; }
    /// The row in force at `time`: the last one whose time is not after it (null before
    /// the first row).
    const DriveRow* rowAt(double time) const;
    /// Index of that row, -1 before the first.
    int indexAt(double time) const;
    double endTime() const { return rows_.empty() ? 0.0 : rows_.back().time; }

private:
    std::vector<DriveRow> rows_;
};

}  // namespace sky
