// The shots one machine saw in flight, by id, checked against those the server made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

// Every shot the client saw is one the server made, under the same id and alike, and the client saw
// nearly all of them. Wrap the call in ASSERT_NO_FATAL_FAILURE: a shot the server never made ends
// the test.
template <class Seen>
void expectShotsAsMade(const std::map<int32_t, Seen>& made, const std::map<int32_t, Seen>& there) {
  for (const auto& [id, seen] : there) {
    auto it = made.find(id);
    ASSERT_NE(it, made.end()) << "a shot the server never made, id " << id;
    EXPECT_EQ(it->second, seen) << "id " << id;
  }
  EXPECT_GT(there.size(), made.size() * 9 / 10);
}
