// Method registration: kinds deduced from member functions, names unique
// regardless of case and found in any case.

#include <gtest/gtest.h>

#include "platform/dsrest/MethodRegistry.h"
#include "tests/platform/dsrest/TestServer.h"

namespace ovisto::dsrest {
namespace {

// Checks MethodRegistry on its own, with no server. The first test takes the registry from
// TestMethodRegistry and checks the parameter and return kinds deduced from TestMethods member
// functions; a std::string& parameter, for example, becomes TextVar. It also shows that InputCount
// counts TextVar but not TextOut: 2 for GetUserSession, 1 for WithOut. The second test builds a
// fresh registry and shows that Add rejects an empty name or one that differs only in case. Find
// matches any case and keeps the spelling that was registered.
TEST(MethodRegistry, DeducesParameterAndReturnKindsFromMemberFunctions) {
  const auto methods = TestMethodRegistry();
  struct Expected {
    std::string name;
    std::vector<ParamKind> params;
    ReturnKind returns;
  };
  const std::vector<Expected> expected = {
      {"Select", {ParamKind::Integer, ParamKind::Text}, ReturnKind::Json},
      {"GetUserSession", {ParamKind::Integer, ParamKind::TextVar}, ReturnKind::Json},
      {"Conectado", {}, ReturnKind::Boolean},
      {"Recall", {}, ReturnKind::Text},
  };
  for (const auto& e : expected) {
    const auto* method = methods.Find(e.name);
    ASSERT_NE(method, nullptr) << e.name;
    EXPECT_EQ(method->spec.params, e.params) << e.name;
    EXPECT_EQ(method->spec.returns, e.returns) << e.name;
  }
  EXPECT_EQ(methods.Find("GetUserSession")->spec.InputCount(), 2u);
  EXPECT_EQ(methods.Find("WithOut")->spec.InputCount(), 1u);
}

TEST(MethodRegistry, NamesAreUniqueIgnoringCaseAndFoundInAnyCase) {
  MethodRegistry methods;
  auto answer = [](std::string text) {
    // Each call builds a method that returns its captured text, so the entries below differ only
    // in name.
    return [text](CallContext&) -> MethodResult { return text; };
  };
  methods.Add({"OnLine", {}, ReturnKind::Text}, answer("OnLine"));
  EXPECT_THROW(methods.Add({"online", {}, ReturnKind::Text}, answer("online")),
               std::invalid_argument);
  EXPECT_THROW(methods.Add({"", {}, ReturnKind::Text}, answer("")), std::invalid_argument);
  ASSERT_NE(methods.Find("ONLINE"), nullptr);
  // The lookup was in capitals, but the spec keeps the name as first added.
  EXPECT_EQ(methods.Find("ONLINE")->spec.name, "OnLine");
  EXPECT_EQ(methods.Find("OffLine"), nullptr);
}

}  // namespace
}  // namespace ovisto::dsrest
