// The start-up's own suite keeps SQLite unstarted in its main: each case
// runs its work in a process of its own (a death test that runs this
// program again for that case alone), which begins with SQLite as every
// program begins, not started and not set up.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
