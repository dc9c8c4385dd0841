/*
 * Checks that GetAppColor is constexpr and packs red in the lowest byte and blue in the third.
 */
#include <gtest/gtest.h>

#include "shared/AppColor.h"

namespace ovisto {
namespace {

TEST(AppColor, IsTheProductGreen) {
  constexpr TColor kColour = GetAppColor();
  EXPECT_EQ(kColour.value, 0x5F9E08u);
  EXPECT_EQ(kColour.Red(), 8);
  EXPECT_EQ(kColour.Green(), 158);
  EXPECT_EQ(kColour.Blue(), 95);
}

}  // namespace
}  // namespace ovisto
