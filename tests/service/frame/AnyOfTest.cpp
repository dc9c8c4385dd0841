#include <string>

#include <gtest/gtest.h>

#include "service/frame/AnyOf.h"

namespace ovisto {
namespace {

TEST(AnyOfTest, HoldsWhenEitherHoldsAndNamesTheBranchesOfBoth) {
  const OptionTest test = AnyOf(TextIs("GR", "A"), IntegerIs("CJ", 0));
  struct Case {
    std::string gr;
    std::int32_t cj;
    bool holds;
  };
  for (const auto& c : {Case{"A", 0, true}, Case{"A", 3, true}, Case{"B", 0, true},
                        Case{"B", 3, false}, Case{"a", 3, false}}) {
    SCOPED_TRACE(c.gr + " " + std::to_string(c.cj));
    Options values;
    values.Set("GR", OptionKind::Text, c.gr);
    values.Set("CJ", OptionKind::Integer, c.cj);
    EXPECT_EQ(test(values), c.holds);
  }
  EXPECT_EQ(test.uses, (std::vector<std::string>{"GR", "CJ"}));
  std::vector<std::string> probed;
  for (const auto& probe : test.probes) probed.push_back(probe.name);
  EXPECT_EQ(probed, (std::vector<std::string>{"GR", "GR", "CJ", "CJ"}));
}

}  // namespace
}  // namespace ovisto
