#pragma once
// Shared by the fuzz targets: a quiet log, and a scratch file for the loaders that only read
// from a path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sky::fuzz {

/// Drops every log line (a fuzzer makes millions of bad inputs, each with its message) and
/// keeps the sound on the silent device.
void quietEngine();

/// Writes `bytes` to this process's scratch file and returns its path; `extension` names it
/// as the loader expects (".json", ".txt"). The folder is emptied first, so files a loader
/// set aside from the last input do not pile up.
std::string scratchFile(const std::uint8_t* bytes, std::size_t size, const std::string& extension);

/// Recomputes the checksum of every whole Ogg page (from the start, while the pages follow
/// one another) or PNG chunk. Almost every mutation of a valid file breaks a checksum and is
/// refused right there; resealed, it reaches the decoder behind the check as well.
std::vector<std::uint8_t> resealOggPages(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> resealPngChunks(const std::uint8_t* data, std::size_t size);

/// Stops the run at once when a loader broke its own promise (an accepted result that is
/// out of its documented bounds): the fuzzer reports it like a crash, with the input.
void require(bool condition, const char* what);

}  // namespace sky::fuzz
