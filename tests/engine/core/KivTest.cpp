#include <gtest/gtest.h>

#include "engine/core/Kiv.h"
#include "support/TestEngine.h"

namespace {

TEST(EngineServices, FileAndResourceManagersStartAfterTheClockAndStopInTheCountdown) {
  TestEngine engine;
  ASSERT_NE(kiv->pFileManager, nullptr);
  ASSERT_NE(kiv->pResourceManager, nullptr);
  delete kiv;
  kiv = nullptr;
  std::string log = engine.readFile("VQ4Yorn.log");
  size_t clock = log.find("TimeKeeper::TimeKeeper(): Started.");
  size_t files = log.find("FileManager::FileManager(): Starting...");
  size_t resources = log.find("ResourceManager::ResourceManager(): Starting...");
  size_t five = log.find("Kiv::~Kiv(): 5...");
  size_t destroyed = log.find("ResourceManager::~ResourceManager(): Destroying 0 resources.");
  size_t six = log.find("Kiv::~Kiv(): 6...");
  ASSERT_NE(clock, std::string::npos);
  EXPECT_LT(clock, files);
  EXPECT_LT(files, resources);
  EXPECT_LT(five, destroyed);
  EXPECT_LT(destroyed, six);
  EXPECT_NE(log.find("Kiv::~Kiv(): 7..."), std::string::npos);
}

}  // namespace
