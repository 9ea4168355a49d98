// The ways the web host setting may be written, each with the address that a page on it must
// have: a host without a scheme is an HTTPS site, never a file beside the game, and a trailing
// slash is not doubled.
#pragma once

struct WebHostCase {
  const char* host;  // the setting "webHost"
  const char* base;  // what the page's path follows
};

inline constexpr WebHostCase kWebHostCases[] = {{"www.vq4.example", "https://www.vq4.example"},
                                                {"www.vq4.example/", "https://www.vq4.example"},
                                                {"www.vq4.example:8080", "https://www.vq4.example:8080"},
                                                {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
                                                {"https://a.example", "https://a.example"},
                                                {"https://a.example/", "https://a.example"}};
