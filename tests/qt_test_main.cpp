// The start of the tests whose windows measure text, copy and print as the program's do: Qt's
// backends are installed first, as the program's display installs them.

#include <gtest/gtest.h>

#include "platform/qt/backends.h"

int main(int argc, char** argv) {
    host::qt::installBackends();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
