// The logical field and the back buffer that the pointer and the pan of sounds are mapped
// between, as the graphics device has set them up; the default field of 800 by 600 shown one to
// one in a window while there is no device.
#pragma once

struct DisplayField {
  float fovWidth = 800.0f, fovHeight = 600.0f;
  float screenWidth = 800.0f, screenHeight = 600.0f;
  bool fullScreen = false;
};

DisplayField displayField();
// A point of the window's client area in back-buffer pixels (letterboxed in full screen).
void windowToBackBuffer(int* x, int* y);
