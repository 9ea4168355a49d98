#include "engine/core/DisplayField.h"

DisplayField displayField() {
  return {};
}
