/*
 * Checks the table from names to objects, the progress bar shown while resources are added, and
 * the expected total that passes from one run to the next through the config. addResource() counts
 * each name, and its last argument says whether a frame is drawn. The bar is filled by that count
 * over totalLoaded. When a manager is destroyed it writes its count back, and the next one starts
 * from it.
 */
#include <gtest/gtest.h>

#include "engine/core/Config.h"
#include "engine/core/Kiv.h"
#include "engine/core/KivBase.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"
#include "support/FatalError.h"
#include "support/GraphicsFixture.h"
#include "support/TestEngine.h"

namespace {

class ResourceManagerTest : public testing::Test {
 protected:
  ResourceManager& rm() { return *kiv->pResourceManager; }
  std::string log() { return engine.readFile("VQ4Yorn.log"); }

  // Declared before the objects, so the engine is made first and outlives them.
  TestEngine engine{kWindowedConfig};
  KivBase texture, skin0, skin1;
};

TEST_F(ResourceManagerTest, FindsExactNames) {
  rm().addResource("coin", &texture, false);
  rm().addResource("coin:0", &skin0, false);
  rm().addResource("coin:1", &skin1, false);
  rm().addResource("alias", &texture, false);  // one object may have two names
  EXPECT_EQ(rm().find("coin", true), &texture);
  EXPECT_EQ(rm().find("coin:1", true), &skin1);
  EXPECT_EQ(rm().find("alias", false), &texture);
  // Names are counted, not objects: three objects under four names.
  EXPECT_EQ(rm().progressCount, 4);

  std::string before = log();
  EXPECT_EQ(rm().find("Coin", false), nullptr);
  EXPECT_EQ(log(), before);  // an optional miss is silent
  std::string message = fatalMessage([&] { rm().find("Coin", true); });
  EXPECT_NE(message.find("Error: Could not find resource 'Coin'.\n Function: ResourceManager::find()"),
            std::string::npos)
      << message;
  // A name can be taken only once, even for another object.
  message = fatalMessage([&] { rm().addResource("coin", &skin0, false); });
  EXPECT_NE(message.find("Error: Assertion failed.\n Statement: !map.Lookup(key,(void*&)result)\n Function: "
                         "ResourceManager::addResource()"),
            std::string::npos)
      << message;
}

TEST_F(ResourceManagerTest, EveryShownRegistrationRunsOneFrameThatDrawsTheBar) {
  // Drawing the frame looks up the bar under its own resource name, and none has been added yet.
  std::string message = fatalMessage([&] { rm().addResource("first", &texture, true); });
  EXPECT_NE(message.find("Could not find resource 'progressBar'."), std::string::npos) << message;

  // The bar's frame (skin 0) grey, its fill (skin 1) green, both 64 x 8.
  writeImage("bar.tga", 64, 16, [](int, int y) { return y < 8 ? 0xFF404040u : 0xFF00FF00u; });
  writeSkins("bar.tga", {{0, 0, 64, 8}, {0, 8, 64, 8}});
  Texture bar("bar.tga", 0, 0);
  // A manager of its own, so that names and counts of the engine's manager do not disturb the
  // fractions.
  ResourceManager counted;
  counted.totalLoaded = 4;
  counted.addResource("progressBar", &bar, false);
  int frames = kiv->frames;
  counted.addResource("coin", &texture, true);
  // It draws nothing but still counts: this is number 3, after the bar and the coin.
  counted.addResource("coin:0", &skin0, false);  // skins cost no frame
  EXPECT_EQ(kiv->frames, frames + 1);
  // Two of four: the fill covers the bar's left half, centred on the screen.
  Picture shown = readBackBuffer();
  // The bar covers x 368 to 431 and y 296 to 303 around the centre (400, 300). At 2 of 4 the fill
  // is 32 pixels wide and ends at x 399; pixels outside the bar stay black.
  EXPECT_PIXEL(shown, 369, 300, 0xFF00FF00u);
  EXPECT_PIXEL(shown, 399, 297, 0xFF00FF00u);
  EXPECT_PIXEL(shown, 401, 300, 0xFF404040u);
  EXPECT_PIXEL(shown, 430, 303, 0xFF404040u);
  EXPECT_PIXEL(shown, 366, 300, 0xFF000000u);
  EXPECT_PIXEL(shown, 400, 305, 0xFF000000u);
  EXPECT_EQ(log().find("Warning! Loaded resources"), std::string::npos);

  counted.addResource("pop", &skin1, true);
  // Number 5 of 4, which draws its frame like the others but logs the warning.
  counted.addResource("pop2", &skin1, true);
  EXPECT_EQ(kiv->frames, frames + 3);
  EXPECT_PIXEL(readBackBuffer(), 430, 300, 0xFF00FF00u);  // full beyond the count
  EXPECT_NE(log().find("ResourceManager::showProgress(): Warning! Loaded resources (5) exceed maximum (4)"),
            std::string::npos);
}

TEST_F(ResourceManagerTest, TotalLoadedFollowsTheLastRun) {
  EXPECT_EQ(rm().totalLoaded, 100);
  EXPECT_EQ(Config::getText("ResourceManager", "totalLoaded", ""), "100");  // written back at once
  {
    Config::writeText("ResourceManager", "totalLoaded", "many");
    ResourceManager last;
    EXPECT_EQ(last.totalLoaded, 100);  // not a number: the default
    last.addResource("a", &texture, false);
    // The same object under a second name counts again, so the total is 2 when the manager dies at
    // the closing brace.
    last.addResource("b", &texture, false);
  }
  EXPECT_EQ(Config::getText("ResourceManager", "totalLoaded", ""), "2");
  // The note about the new total must come directly before the line about destroying the
  // resources.
  EXPECT_NE(log().find("ResourceManager::~ResourceManager(): Note! 'totalLoaded' adjusted to match number of "
                       "loaded resources.\r\nResourceManager::~ResourceManager(): Destroying 2 resources."),
            std::string::npos);
  ResourceManager next;
  EXPECT_EQ(next.totalLoaded, 2);
}

TEST(ResourceManagerDeathTest, AMissingRequiredResourceEndsTheProcess) {
  TestEngine engine;  // made here, so that this process removes its folder
  // The lookup runs in a child process; the test passes if that exits with code 255 and prints the
  // message.
  EXPECT_EXIT(kiv->pResourceManager->find("musicTheme", true), testing::ExitedWithCode(255),
              "Could not find resource 'musicTheme'\\.");
}

}  // namespace
