// The contract's test program: the process layer learns how it was started, as the suite's
// main tells it, so that running_executable() names it on systems without /proc.

#include <gtest/gtest.h>

#include "process/executable_path.h"

int main(int argc, char** argv) {
    process::note_invoked_name(argc > 0 ? argv[0] : nullptr);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
