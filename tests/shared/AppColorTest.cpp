#include "shared/AppColor.h"

#include <gtest/gtest.h>

namespace ovisto {
namespace {

TEST(AppColor, IsTheProductGreen) {
  constexpr TColor colour = GetAppColor();
  EXPECT_EQ(colour.value, 0x5F9E08u);
  EXPECT_EQ(colour.Red(), 8);
  EXPECT_EQ(colour.Green(), 158);
  EXPECT_EQ(colour.Blue(), 95);
}

}  // namespace
}  // namespace ovisto
