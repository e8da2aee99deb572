#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "support/TestSupport.h"

namespace sky {
TEST(Smoke, Builds) {
    Engine e;
    e.createObject("a");
    test::runFrames(e, 2);
}
}  // namespace sky
