/*
 * Checks that namesExtension finds a name only as a whole space-separated entry, wherever in the
 * list it stands.
 */
#include <gtest/gtest.h>

#include "platform/GfxPartCopy.h"

namespace {

struct Case {
  // May be null, which must give the same answer as an empty list: not found.
  const char* list;
  bool found;
};

}  // namespace

TEST(GfxPartCopy, AnExtensionIsFoundByItsWholeNameAlone) {
  const char* const name = "GLX_MESA_copy_sub_buffer";
  // A plain substring search would wrongly accept the "_extended" and "XGLX_" rows.
  const Case cases[] = {
      {"GLX_MESA_copy_sub_buffer", true},
      {"GLX_ARB_a GLX_MESA_copy_sub_buffer GLX_EXT_b", true},
      {"GLX_ARB_a GLX_MESA_copy_sub_buffer", true},
      {"GLX_MESA_copy_sub_buffer GLX_EXT_b ", true},
      {"GLX_ARB_a  GLX_MESA_copy_sub_buffer", true},
      {"GLX_MESA_copy_sub_buffer_extended GLX_EXT_b", false},
      {"GLX_ARB_a XGLX_MESA_copy_sub_buffer", false},
      {"GLX_ARB_a GLX_MESA_copy_sub", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::gfx::detail::namesExtension(c.list, name), c.found)
        << (c.list != nullptr ? c.list : "null");
}
