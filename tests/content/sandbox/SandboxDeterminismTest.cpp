// The same scene with the same scripted inputs gives the same body states bit for bit: twice
// in this process and twice more in processes of their own. Changing the inputs or the
// length of the run changes the hash, so the hash does see the simulation.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "SandboxDeterminism.h"
#include "content/sandbox/SandboxStateHash.h"

namespace sky::test {
namespace {

std::string runChild(const std::string& args) {
    const std::string cmd = std::string(SANDBOX_HASH_TOOL) + " " + args;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    std::string out;
    std::array<char, 128> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = pclose(p);
    if (status != 0) return "exit status " + std::to_string(status);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST(SandboxDeterminismTest, SameInputsSameStatesInOneProcessAndAcrossTwo) {
    const std::uint64_t a = RunSandboxDeterminism();
    const std::uint64_t b = RunSandboxDeterminism();
    ASSERT_NE(a, 0u) << "the scene did not build";
    EXPECT_EQ(SandboxStateHashText(a), SandboxStateHashText(b));

    const std::string first = runChild("480 1");
    const std::string second = runChild("480 1");
    EXPECT_EQ(first, SandboxStateHashText(a));
    EXPECT_EQ(second, SandboxStateHashText(a));
}

TEST(SandboxDeterminismTest, OtherInputsOrAnotherLengthGiveAnotherHash) {
    const std::uint64_t base = RunSandboxDeterminism();
    DeterminismRun steer;
    steer.steering = 0.9f;
    EXPECT_NE(RunSandboxDeterminism(steer), base);
    DeterminismRun longer;
    longer.frames = 486;  // a few more physics steps (not every frame has one)
    EXPECT_NE(RunSandboxDeterminism(longer), base);
}

}  // namespace
}  // namespace sky::test
