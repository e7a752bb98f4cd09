/*
 * Checks that the assertion handler reports the expression, file and line on stderr, then dies.
 */
#include <gtest/gtest.h>

#include "Util/MacroRequire.h"

TEST(AssertionHandlerDeathTest, ReportsAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(WexAssertFailure("count > 0", "Thing.cpp", 42),
                 "WEX ASSERTION FAILED!\n  Expression: count > 0\n  File: Thing.cpp\n  Line: 42\n");
}
