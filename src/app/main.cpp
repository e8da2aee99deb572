/*
 * Hands the process arguments to runSkyway and returns its result as the exit status.
 */
#include "app/CommandLine.h"

int main(int argc, char** argv) {
    return sky::runSkyway(argc, argv);
}
