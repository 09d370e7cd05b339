#include "platform/console.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

TEST(Console, GraphicsPrimitivesDrawNothingOnTheTextScreen) {
  Console c;
  c.line(0, 0, 10, 10, 15);
  c.print("x");
  EXPECT_EQ(c.mode(), ScreenMode::Text);
  EXPECT_EQ(c.cell(1, 1).ch, 'x');
}

}  // namespace
}  // namespace wx
