// Turns an image block of the manifest into its picture and its skin description.
#pragma once

#include <string>

#include "Manifest.h"
#include "Picture.h"

Picture renderImage(const ImageSpec& spec);
// The ".ini" text, or the empty text when one skin covers the whole image unmoved (no file needed).
std::string skinDescription(const ImageSpec& spec);
