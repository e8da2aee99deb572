#pragma once
namespace sky {
struct Options;
/// Sets up the engine for the given options and runs it; returns the exit status.
int runGame(const Options& options);
}  // namespace sky
