/*
 * Checks that test settings are read from the environment only by listed names, and that an empty
 * value counts as not set.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/TestEnvironment.h"
#include "support/FatalError.h"
#include "support/ScopedVariable.h"
#include "support/TestEngine.h"

TEST(TestEnvironment, AListedVariableReadsAsItsTextAndCountsAsSetOnlyWithSome) {
  {
    ScopedVariable dump("VQ4_PAUSE_DUMP", "/tmp/state.txt");
    EXPECT_EQ(testenv::text("VQ4_PAUSE_DUMP"), "/tmp/state.txt");
    EXPECT_TRUE(testenv::isSet("VQ4_PAUSE_DUMP"));
  }
  // The scope's end took the variable away again, and a listed name without a value reads as empty
  // text, not as an error.
  EXPECT_EQ(testenv::text("VQ4_PAUSE_DUMP"), "");
  EXPECT_FALSE(testenv::isSet("VQ4_PAUSE_DUMP"));
  {
    ScopedVariable hold("VQ4_HOLD_OPENING", "");
    EXPECT_FALSE(testenv::openingHeld());
  }
  ScopedVariable hold("VQ4_HOLD_OPENING", "1");
  EXPECT_TRUE(testenv::openingHeld());
}

TEST(TestEnvironment, ReadingAVariableThatIsNotListedIsFatal) {
  TestEngine engine;
  // Set, but one letter longer than the listed name: being set does not help a name that is not
  // listed.
  ScopedVariable stray("VQ4_HOLD_OPENINGS", "1");
  for (const char* name : {"VQ4_HOLD_OPENINGS", "HOME", ""}) {
    const std::string message = fatalMessage([name] { testenv::isSet(name); });
    EXPECT_NE(message.find(std::string("The environment variable ") + name + " is not a test setting."),
              std::string::npos)
        << message;
  }
}
