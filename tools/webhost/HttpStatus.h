// The HTTP statuses the web host answers with, named once for the form reader, the answers and the
// HTTP layer.
#pragma once

namespace http_status {

constexpr int OK = 200;
constexpr int FOUND = 302;
constexpr int BAD_REQUEST = 400;
constexpr int NOT_FOUND = 404;
constexpr int METHOD_NOT_ALLOWED = 405;
constexpr int REQUEST_TIMEOUT = 408;
constexpr int LENGTH_REQUIRED = 411;
constexpr int TOO_LARGE = 413;
constexpr int NOT_A_FORM = 415;
constexpr int TOO_MANY = 429;
constexpr int INTERNAL_ERROR = 500;
constexpr int UNAVAILABLE = 503;

}  // namespace http_status
