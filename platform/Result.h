// Result codes of the platform layer, in the style of the old COM results: negative means failure.
#pragma once

#include <cstdint>

namespace plat {

using Result = int32_t;

constexpr Result kOk = 0;

// Codes the layer returns; the values follow the old graphics and input interfaces so that
// the hexadecimal codes in error texts look as a maintainer of the original would expect.
constexpr Result kErrGeneric = static_cast<Result>(0x80004005);
constexpr Result kErrNoInterface = static_cast<Result>(0x80004002);
constexpr Result kErrOutOfMemory = static_cast<Result>(0x8007000E);
constexpr Result kErrInvalidParams = static_cast<Result>(0x80070057);
constexpr Result kErrSurfaceLost = static_cast<Result>(0x887601C2);
constexpr Result kErrWasStillDrawing = static_cast<Result>(0x8876021C);
constexpr Result kErrNoExclusiveMode = static_cast<Result>(0x887600E1);
constexpr Result kErrWrongMode = static_cast<Result>(0x8876024B);
constexpr Result kErrInvalidMode = static_cast<Result>(0x88760078);
constexpr Result kErrUnsupportedMode = static_cast<Result>(0x8876024E);
constexpr Result kErrOutOfVideoMemory = static_cast<Result>(0x8876017C);
constexpr Result kErrInvalidPixelFormat = static_cast<Result>(0x88760091);
constexpr Result kErrNotLocked = static_cast<Result>(0x88760248);
constexpr Result kErrSurfaceBusy = static_cast<Result>(0x887601AE);
constexpr Result kErrNotAcquired = static_cast<Result>(0x8007000C);
constexpr Result kErrInputLost = static_cast<Result>(0x8007001E);
constexpr Result kErrOtherAppHasPrio = static_cast<Result>(0x80070005);
constexpr Result kErrDeviceNotReg = static_cast<Result>(0x80040154);

inline bool failed(Result r) {
  return r < 0;
}

// The name of a failure code ("DDERR_SURFACELOST"), or "Unknown error" for a code the layer never returns.
const char* errorText(Result r);

}  // namespace plat
