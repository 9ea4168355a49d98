#include <gtest/gtest.h>

#include "engine/core/Config.h"
#include "platform/Ini.h"
#include "support/TestEngine.h"

namespace {
std::string stored(const char* key) {
  return plat::ini::getString("Test", key, "<missing>", 255, Config::path());
}
}  // namespace

TEST(Config, ReadingWritesTheValueInForceBack) {
  TestEngine engine;
  plat::ini::writeString("Test", "flagLower", "yes", Config::path());
  plat::ini::writeString("Test", "flagUpper", "Yup", Config::path());
  plat::ini::writeString("Test", "realEmpty", "", Config::path());
  plat::ini::writeString("Test", "realText", "fast", Config::path());
  plat::ini::writeString("Test", "realSet", "0.25", Config::path());
  plat::ini::writeString("Test", "intText", "many", Config::path());
  plat::ini::writeString("Test", "textEmpty", "", Config::path());

  EXPECT_FALSE(Config::readBool("Test", "flagLower", true));  // only a capital Y is true
  EXPECT_EQ(stored("flagLower"), "No");
  EXPECT_TRUE(Config::readBool("Test", "flagUpper", false));
  EXPECT_EQ(stored("flagUpper"), "Yes");
  EXPECT_TRUE(Config::readBool("Test", "flagMissing", true));
  EXPECT_EQ(stored("flagMissing"), "Yes");

  EXPECT_DOUBLE_EQ(Config::readReal("Test", "realEmpty", 0.015), 0.015);
  EXPECT_EQ(stored("realEmpty"), "0.01500000");
  EXPECT_DOUBLE_EQ(Config::readReal("Test", "realText", 0.5), 0.5);
  EXPECT_DOUBLE_EQ(Config::readReal("Test", "realSet", 0.5), 0.25);
  EXPECT_EQ(stored("realSet"), "0.25000000");

  EXPECT_EQ(Config::readInt("Test", "intText", 4), 4);
  EXPECT_EQ(stored("intText"), "4");
  EXPECT_EQ(Config::readText("Test", "textEmpty", "default"), "default");
  EXPECT_EQ(stored("textEmpty"), "default");
}

TEST(Config, NumbersReadAsTheOldRuntimeReadThem) {
  struct Case {
    const char* text;
    bool reads;
    double value;
  };
  for (Case c : {Case{"1.5", true, 1.5}, Case{"  -2e2xyz", true, -200.0}, Case{".5", true, 0.5},
                 Case{"7.", true, 7.0}, Case{"1e", true, 1.0}, Case{"inf", false, 0}, Case{"nan", false, 0},
                 Case{"0x10", true, 0.0}, Case{"", false, 0}, Case{".", false, 0}, Case{"-", false, 0}}) {
    double v = -1;
    EXPECT_EQ(readsAsDouble(c.text, &v), c.reads) << c.text;
    if (c.reads) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    EXPECT_DOUBLE_EQ(stringToDouble(c.text), c.reads ? c.value : 0.0) << c.text;
  }
}
