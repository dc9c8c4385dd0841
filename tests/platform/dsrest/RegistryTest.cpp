// Method registration: kinds deduced from member functions, names unique
// regardless of case and found in any case.

#include "platform/dsrest/MethodRegistry.h"
#include "tests/platform/dsrest/TestServer.h"

#include <gtest/gtest.h>

namespace ovisto::dsrest {
namespace {

TEST(MethodRegistry, DeducesParameterAndReturnKindsFromMemberFunctions) {
    const auto methods = testMethods();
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
        const auto* method = methods.find(e.name);
        ASSERT_NE(method, nullptr) << e.name;
        EXPECT_EQ(method->spec.params, e.params) << e.name;
        EXPECT_EQ(method->spec.returns, e.returns) << e.name;
    }
    EXPECT_EQ(methods.find("GetUserSession")->spec.inputCount(), 2u);
    EXPECT_EQ(methods.find("WithOut")->spec.inputCount(), 1u);
}

TEST(MethodRegistry, NamesAreUniqueIgnoringCaseAndFoundInAnyCase) {
    MethodRegistry methods;
    auto answer = [](std::string text) {
        return [text](CallContext&) -> MethodResult { return text; };
    };
    methods.add({"OnLine", {}, ReturnKind::Text}, answer("OnLine"));
    EXPECT_THROW(methods.add({"online", {}, ReturnKind::Text}, answer("online")), std::invalid_argument);
    EXPECT_THROW(methods.add({"", {}, ReturnKind::Text}, answer("")), std::invalid_argument);
    ASSERT_NE(methods.find("ONLINE"), nullptr);
    EXPECT_EQ(methods.find("ONLINE")->spec.name, "OnLine");
    EXPECT_EQ(methods.find("OffLine"), nullptr);
}

}  // namespace
}  // namespace ovisto::dsrest
