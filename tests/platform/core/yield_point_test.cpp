#include "platform/core/yield_point.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(YieldPoint, CallsTheInstalledHandlerAndNothingWithoutOne) {
    yieldPoint();  // no handler: must simply return
    int calls = 0;
    setYieldHandler([&] { ++calls; });
    yieldPoint();
    yieldPoint();
    setYieldHandler({});
    yieldPoint();
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace host
