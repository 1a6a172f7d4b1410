// The test program: GoogleTest with every test started from the same process-wide state.
#include <gtest/gtest.h>

#include "support/freshstate.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new testing_support::FreshStateListener());
    return RUN_ALL_TESTS();
}
