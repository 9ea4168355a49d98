/*
 * Turns a result code into the name of its constant by searching a fixed table from the top.
 */
#include "platform/Result.h"

namespace plat {

namespace {

struct NamedResult {
  Result code;
  const char* name;
};

// A new code needs a row here to get a name; the order is free because the codes differ.
constexpr NamedResult kNames[] = {
    {kErrGeneric, "E_FAIL"},
    {kErrNoInterface, "E_NOINTERFACE"},
    {kErrOutOfMemory, "E_OUTOFMEMORY"},
    {kErrInvalidParams, "E_INVALIDARG"},
    {kErrSurfaceLost, "DDERR_SURFACELOST"},
    {kErrWasStillDrawing, "DDERR_WASSTILLDRAWING"},
    {kErrNoExclusiveMode, "DDERR_NOEXCLUSIVEMODE"},
    {kErrWrongMode, "DDERR_WRONGMODE"},
    {kErrInvalidMode, "DDERR_INVALIDMODE"},
    {kErrUnsupportedMode, "DDERR_UNSUPPORTEDMODE"},
    {kErrOutOfVideoMemory, "DDERR_OUTOFVIDEOMEMORY"},
    {kErrInvalidPixelFormat, "DDERR_INVALIDPIXELFORMAT"},
    {kErrNotLocked, "DDERR_NOTLOCKED"},
    {kErrSurfaceBusy, "DDERR_SURFACEBUSY"},
    {kErrNotAcquired, "DIERR_NOTACQUIRED"},
    {kErrInputLost, "DIERR_INPUTLOST"},
    {kErrOtherAppHasPrio, "DIERR_OTHERAPPHASPRIO"},
    {kErrDeviceNotReg, "DIERR_DEVICENOTREG"},
};

}  // namespace

// The names are string literals, valid for the whole run. Success has no row, so kOk also gives
// "Unknown error".
const char* errorText(Result r) {
  for (const NamedResult& n : kNames) {
    if (n.code == r) return n.name;
  }
  return "Unknown error";
}

}  // namespace plat
