/*
 * Checks that a left click on the main frame captures a released mouse and moves the pointer
 * there.
 */
#include <gtest/gtest.h>

#include "app/CMainFrame.h"
#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "support/GraphicsFixture.h"
#include "support/TestEngine.h"

TEST(CMainFrame, ALeftClickCapturesTheMouseWithThePointerAtTheClick) {
  TestEngine engine(kWindowedConfig);  // client pixels are back-buffer pixels
  KivInput* input = kiv->pKivInput;
  input->setMouseCaptured(false, 0, 0, 0);
  ASSERT_TRUE(input->bMouseReleased);
  CMainFrame frame;
  frame.OnLButtonDown(80, 60);  // client pixels, y down
  EXPECT_FALSE(input->bMouseReleased);
  // The engine's y counts upwards: in the window, 600 pixels high, 600 - 60 gives 540.
  EXPECT_FLOAT_EQ(input->pointerPos[0], 80.0f);
  EXPECT_FLOAT_EQ(input->pointerPos[1], 540.0f);
}
