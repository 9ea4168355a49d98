/*
 * Four pointers into a settings record, set together by one call, stand behind the getters: a
 * linked pointer is read afresh each time, a null one gives the constant default. The detail level
 * alone is held through a writable pointer, since it is the one option that can be changed here.
 */
#include "engine/core/SavedOptions.h"

#include <algorithm>

namespace {

constexpr int32_t kDefaultDetailLevel = 1;
constexpr bool kDefaultShowFPS = false;
constexpr int32_t kDefaultMaxFrameRate = 100;
constexpr int32_t kDefaultFireKey = 57;  // Space

int32_t* linkedDetailLevel = nullptr;
const bool* linkedShowFPS = nullptr;
const int32_t* linkedMaxFrameRate = nullptr;
const int32_t* linkedFireKey = nullptr;

}  // namespace

int32_t SavedOptions::detailLevel() {
  return linkedDetailLevel != nullptr ? *linkedDetailLevel : kDefaultDetailLevel;
}

bool SavedOptions::showFPS() {
  return linkedShowFPS != nullptr ? *linkedShowFPS : kDefaultShowFPS;
}

int32_t SavedOptions::maxFrameRate() {
  return linkedMaxFrameRate != nullptr ? *linkedMaxFrameRate : kDefaultMaxFrameRate;
}

int32_t SavedOptions::fireKey() {
  return linkedFireKey != nullptr ? *linkedFireKey : kDefaultFireKey;
}

void SavedOptions::setDetailLevel(int32_t level) {
  // With the range 0 to 1, a level of 5 is stored as 1 and -3 as 0.
  if (linkedDetailLevel != nullptr) *linkedDetailLevel = std::clamp(level, kMinDetailLevel, kMaxDetailLevel);
}

void SavedOptions::link(int32_t* detailLevel, const bool* showFPS, const int32_t* maxFrameRate,
                        const int32_t* fireKey) {
  // Addresses are kept, not values, so the fields must outlive the link.
  linkedDetailLevel = detailLevel;
  linkedShowFPS = showFPS;
  linkedMaxFrameRate = maxFrameRate;
  linkedFireKey = fireKey;
}
