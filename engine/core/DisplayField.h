// The logical field and the back buffer that the pointer and the pan of sounds are mapped
// between, as the graphics device sets them up. Until there is a device, the default field of
// 800 by 600 is shown one to one in a window.
#pragma once

struct DisplayField {
  float fovWidth = 800.0f, fovHeight = 600.0f;
  float screenWidth = 800.0f, screenHeight = 600.0f;
  bool fullScreen = false;
};

DisplayField displayField();
