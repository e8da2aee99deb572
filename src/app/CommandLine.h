#pragma once
namespace sky {
int runSkyway(int argc, char** argv);
}
