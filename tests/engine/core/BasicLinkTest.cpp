#include <gtest/gtest.h>

#include "engine/core/BasicLink.h"

TEST(BasicLink, Placeholder) { SUCCEED(); }
