#include <gtest/gtest.h>

#include "support/Process.h"

TEST(Startup, Placeholder) { SUCCEED(); }
