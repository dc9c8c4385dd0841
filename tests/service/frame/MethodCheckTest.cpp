/*
 * CheckDataMethod is run on a valid declaration and on copies of it with one fault each. A faulty
 * copy must throw std::logic_error whose message names the method and the fault; the valid one
 * must pass.
 */
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/frame/MethodCheck.h"

namespace ovisto {
namespace {

// This declaration passes the check: CT is declared, as a counted paged statement needs; O is the
// only key pasted into the text, and it is a sort key; TX reaches the statement only through a
// bind.
DataMethod Base() {
  return DataMethod("GetPrueba")
      .Keys({IntegerKey("CT", 1), SortKey("O", "ASC"), TextKey("TX")})
      .Statement({Line("SELECT "), Line("ID FROM T "),
                  Line("WHERE NOMBRE = :TX").When(TextNotEmpty("TX")).Bind("TX", TextOf("TX")),
                  Line("ORDER BY ID ", Opt("O"))})
      .Counted()
      .Rows({AsInteger("id", "ID")})
      .SuccessLog("GetPrueba ", Opt("TX"));
}

TEST(MethodCheck, RefusesFaultyDeclarationsWhenTheServiceStarts) {
  struct Case {
    const char* what;
    std::function<void(DataMethod&)> change;
    std::string fault;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"as declared", [](DataMethod&) {}, ""},
      {"a typo in a pasted keyword",
       [](DataMethod& m) {
         // OO is not a declared key, so the pasted keyword is refused by name.
         m.Statement({Line("SELECT "), Line("ORDER BY ID ", Opt("OO"))});
       },
       "reads OO"},
      {"a request value pasted into the text",
       [](DataMethod& m) {
         // TX is a plain text key, so pasting it between quotes is refused even though it is
         // declared.
         m.Statement({Line("SELECT "), Line("WHERE X = '", Opt("TX"), "'")});
       },
       "only checked keywords"},
      {"a condition on an undeclared key",
       [](DataMethod& m) {
         m.Statement({Line("SELECT "), Line("X ").When(TextIs("TD", "A"))});
       },
       "reads TD"},
      {"a parameter from an undeclared key",
       [](DataMethod& m) {
         m.Statement({Line("SELECT "), Line(":X ").Bind("X", IntegerOf("CJ"))});
       },
       "reads CJ"},
      {"a log text with an undeclared key", [](DataMethod& m) { m.SuccessLog("X ", Opt("GR")); },
       "reads GR"},
      {"a computed key reading an undeclared value",
       [](DataMethod& m) {
         m.Answer(
             {Computed("x", {"TOTAL"}, [](const Options& v) { return Answer(v.Float("TOTAL")); })});
       },
       "reads TOTAL"},
      {"a row value with the name of a key",
       [](DataMethod& m) {
         m.Answer({Values(Select({Line("SELECT 1 AS A FROM T")}), {TextValue("TX", "A")})});
       },
       "row value TX"},
      {"a body beside the statement", [](DataMethod& m) { m.Body([](DataCall&) {}); },
       "a body replaces"},
      {"no count step",
       [](DataMethod& m) {
         // Counted() is still set, so a step list without CountQuery is refused.
         m.Steps({FrameStep::SessionCheck, FrameStep::OptionKeys, FrameStep::SessionValues,
                  FrameStep::Connection, FrameStep::Statements, FrameStep::SuccessRecord});
       },
       "count step"},
      {"statements before the connection",
       [](DataMethod& m) {
         m.Steps({FrameStep::SessionCheck, FrameStep::OptionKeys, FrameStep::SessionValues,
                  FrameStep::Statements, FrameStep::Connection, FrameStep::SuccessRecord,
                  FrameStep::CountQuery});
       },
       "connection must come before"},
      {"a step twice",
       [](DataMethod& m) {
         m.Steps({FrameStep::SessionCheck, FrameStep::OptionKeys, FrameStep::OptionKeys,
                  FrameStep::SessionValues, FrameStep::Connection, FrameStep::Statements,
                  FrameStep::SuccessRecord, FrameStep::CountQuery});
       },
       "listed twice"},
      {"paging without CT",
       [](DataMethod& m) {
         // The statement is still counted and paged, so removing the CT key is refused.
         m.Keys({SortKey("O", "ASC"), TextKey("TX")});
       },
       "paged statement needs the key CT"},
      {"leading keys with a statement",
       [](DataMethod& m) {
         m.LeadingKeys({Value("x", Select({Line("SELECT 1 AS A FROM T")}), AsString("a", "A"))});
       },
       "leading keys run before"},
  };
  // Each case starts from a fresh Base(), so changes never add up across cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DataMethod method = Base();
    c.change(method);
    if (c.fault.empty()) {
      EXPECT_NO_THROW(CheckDataMethod(method));
      continue;
    }
    // An exception other than std::logic_error escapes this catch and fails the test. Throwing
    // nothing reaches ADD_FAILURE.
    try {
      CheckDataMethod(method);
      ADD_FAILURE() << "accepted";
    } catch (const std::logic_error& error) {
      EXPECT_THAT(error.what(), ::testing::HasSubstr("data method GetPrueba: "));
      EXPECT_THAT(error.what(), ::testing::HasSubstr(c.fault));
    }
  }
}

}  // namespace
}  // namespace ovisto
