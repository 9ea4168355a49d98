#include <gtest/gtest.h>

#include <string>

#include "platform/Http.h"

// A request begun over TLS may not be sent on to a plain host by a redirect: its reply would then
// come from a host nobody checked.
TEST(Http, ARequestOverTlsIsRedirectedOverTlsOnly) {
  struct Case {
    const char* url;
    std::string allowed;
  } cases[] = {
      {"https://example.org/vq4/nettest.php", "https"},
      {"HTTPS://example.org/", "https"},
      {"http://127.0.0.1:8080/x", "http,https"},
      {"example.org/x", "http,https"},
      {"", "http,https"},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::http::redirectProtocolsFor(c.url), c.allowed) << c.url;
}
