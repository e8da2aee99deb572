#pragma once
// Reading a level file (the format is described in LevelRecords.h). A file is read whole
// (within a size limit), parsed, read into its record and then checked as a course: every
// fault is an error naming the file and the place in it, "levels/level03.json: line 4,
// column 18: ..." for the syntax and "levels/level03.json: /pieces/2/radius: ..." for the
// rest, and a file with any error yields nothing to build.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "content/course/LevelRecords.h"

namespace sky {

class LevelFile {
public:
    /// Larger than any level a designer writes, small enough to refuse a wrong file at once.
    static constexpr std::size_t kMaxBytes = std::size_t{4} << 20;
    /// Deepest nesting of JSON values accepted.
    static constexpr int kMaxDepth = 32;
    /// Most pieces, obstacles and prop copies in one course.
    static constexpr std::size_t kMaxPieces = 2000;
    static constexpr std::size_t kMaxObstacles = 500;
    static constexpr std::size_t kMaxProps = 10000;
    /// m of centre line.
    static constexpr float kMaxLength = 50000.0f;

    /// Reads `path` (relative to the assets root, or absolute). False when the file cannot be
    /// read or holds any error; `warnings` (when given) gets the repairs and unknown fields.
    static bool load(const std::string& path, LevelRecord& out, std::vector<std::string>& errors,
                     std::vector<std::string>* warnings = nullptr);
    /// The same from text already read; `name` names it in the messages.
    static bool parse(std::string_view text, const std::string& name, LevelRecord& out,
                      std::vector<std::string>& errors,
                      std::vector<std::string>* warnings = nullptr);
};

}  // namespace sky
