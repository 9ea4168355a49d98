/*
 * Keeps copies of both strings, but only the pointer to the bytes.
 */
#include "engine/net/HttpFormField.h"

HttpFormField::HttpFormField(const std::string& name, const std::string& fileName, const void* data,
                             int32_t dataLength)
    : name(name), fileName(fileName), data(data), dataLength(dataLength) {}
