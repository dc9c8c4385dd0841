#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/frame/ConvertedValues.h"
#include "service/frame/MethodCheck.h"

namespace ovisto {
namespace {

using ::testing::HasSubstr;

// The call a part runs in, without a database: its values, and no statement may run.
class ValuesOnlyCall : public CallScope {
 public:
  Options& Values() override { return values_; }
  fb::Statement Run(const Query&) override { throw std::logic_error("no statement here"); }
  void LogSwallowedFailure(const std::string&) override {}

  Options values_;
};

TEST(IntegerFromText, SetsTheIntegerOrFailsWithTheConversionsMessage) {
  struct Case {
    std::string text;
    std::int32_t value;   // when it converts
    std::string failure;  // else
  };
  const std::vector<Case> cases = {
      {"12", 12, ""},
      {" -3", -3, ""},
      {"00", 0, ""},
      {"", 0, "'' is not a valid integer value"},
      {"1a", 0, "'1a' is not a valid integer value"},
      {"--noID--", 0, "'--noID--' is not a valid integer value"},
      {"99999999999", 0, "'99999999999' is not a valid integer value"},
  };
  const AnswerPart part = IntegerFromText("ID_NUM", "ID");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ValuesOnlyCall call;
    call.values_.Set("ID", OptionKind::Text, c.text);
    call.values_.Set("ID_NUM", OptionKind::RowValue, std::int32_t{-1});
    Answer answer = Answer::object();
    if (c.failure.empty()) {
      part->Run(call, answer);
      EXPECT_EQ(call.values_.Integer("ID_NUM"), c.value);
    } else {
      try {
        part->Run(call, answer);
        ADD_FAILURE() << "converted";
      } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), c.failure);
      }
      EXPECT_EQ(call.values_.Integer("ID_NUM"), -1);  // untouched
    }
    EXPECT_EQ(answer, Answer::object());  // it adds no key
  }
}

TEST(IntegerFromText, IsARowValueTheStartUpChecksAndTheStatementsSee) {
  const auto method = [](std::vector<OptionKey> keys, std::string valueName) {
    return DataMethod("GetPrueba")
        .Keys(std::move(keys))
        .Answer({When(
            TextNotEmpty("ID"),
            {IntegerFromText(valueName, "ID"),
             Rows("DATA",
                  Select({Line("SELECT ID FROM T WHERE ID = :ID").Bind("ID", IntegerOf("ID_NUM"))}),
                  {AsInteger("id", "ID")})})});
  };
  const DataMethod declared = method({TextKey("ID")}, "ID_NUM");
  EXPECT_NO_THROW(CheckDataMethod(declared));
  const PartDescription description = DescribeMethod(declared);
  ASSERT_EQ(description.sets.size(), 1u);
  EXPECT_EQ(description.sets[0].name, "ID_NUM");
  EXPECT_EQ(description.sets[0].Empty(), OptionValue(std::int32_t{0}));

  const auto refusal = [](const DataMethod& m) {
    try {
      CheckDataMethod(m);
    } catch (const std::logic_error& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  // it reads a key that is not declared
  EXPECT_THAT(refusal(method({TextKey("CT")}, "ID_NUM")), HasSubstr("reads ID"));
  // the value takes the name of a key
  EXPECT_THAT(refusal(method({TextKey("ID"), IntegerKey("ID_NUM", 0)}, "ID_NUM")),
              HasSubstr("row value ID_NUM"));
}

}  // namespace
}  // namespace ovisto
