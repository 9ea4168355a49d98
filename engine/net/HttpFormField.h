// One field of an HTTP form post: its name, the file name of a file part (empty for a text field)
// and its bytes, which the caller owns. The fields of one post are the children of one plain
// KivBase, in the order of the form.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/KivBase.h"

class HttpFormField : public KivBase {
 public:
  HttpFormField(const std::string& name, const std::string& fileName, const void* data, int32_t dataLength);

  std::string name;
  std::string fileName;
  const void* data;
  int32_t dataLength;
  std::string partHeader;  // filled by the request
};
