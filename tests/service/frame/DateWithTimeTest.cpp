/*
 * Tests the answer part made by DateWithTimeOf. The part sets a target date option from a date key
 * and, when the time key was sent and can be read, puts that key's time of day on it. FakeCall
 * holds the option values that ReadOptions fills from each request. After the part runs, the test
 * checks the target date, the untouched answer, whether TimeTextGiven reports the time key as
 * sent, and the swallowed-failure records.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/rtl/DateTime.h"
#include "service/frame/DateWithTime.h"

namespace ovisto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The call as a part sees it: its values and the records of swallowed failures. No statement.
class FakeCall : public CallScope {
 public:
  Options& Values() override { return values; }
  // A part that tried to query would get this exception instead of a statement, so the test would
  // fail.
  fb::Statement Run(const Query&) override { throw std::logic_error("no statement here"); }
  void LogSwallowedFailure(const std::string& text) override { records.push_back(text); }

  Options values;
  std::vector<std::string> records;
};

TEST(TimeOfDayTest, TheDateTakesTheTimeOfDayOfTheKeyWhenItReads) {
  // FI is read as a date and HI as time text.
  const std::vector<OptionKey> keys = {DateKey("FI", "01-01-2020 00:00:00"), TimeTextKey("HI")};
  // The arguments are the option to set, the date key, the time key, and the prefix of the record
  // written when the time cannot be converted.
  const AnswerPart part = DateWithTimeOf("DESDE", "FI", "HI", "Error convirtiendo hora inicial: ");
  // The full value of FI, with its 17:45 kept; the target keeps it whenever HI is missing or
  // unreadable.
  const rtl::TDateTime day = rtl::EncodeDate(2024, 3, 1) + rtl::EncodeTime(17, 45, 0);
  struct Case {
    std::string name;
    Answer request;
    rtl::TDateTime expected;
    // HI counts as given even when it is empty or unreadable, as the last two cases expect.
    bool given;
    bool logged;
  };
  const std::vector<Case> cases = {
      {"no time of day", {{"FI", "01-03-2024 17:45:00"}}, day, false, false},
      {"a time",
       {{"FI", "01-03-2024 17:45:00"}, {"HI", "08:30:00"}},
       rtl::EncodeDate(2024, 3, 1) + rtl::EncodeTime(8, 30, 0),
       true,
       false},
      // only the time of day of a full moment counts
      {"a moment",
       {{"FI", "01-03-2024 17:45:00"}, {"HI", "15-06-2001 07:05:09"}},
       rtl::EncodeDate(2024, 3, 1) + rtl::EncodeTime(7, 5, 9),
       true,
       false},
      {"no time", {{"FI", "01-03-2024 17:45:00"}, {"HI", "ocho"}}, day, true, true},
      {"an empty time", {{"FI", "01-03-2024 17:45:00"}, {"HI", ""}}, day, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCall call;
    ReadOptions(keys, c.request, call.values);
    Answer answer = Answer::object();
    part->Run(call, answer);
    // In "a moment" the target is 2024-03-01 with 07:05:09, and the moment's own date of 2001 is
    // dropped.
    EXPECT_DOUBLE_EQ(call.values.Date("DESDE"), c.expected);
    // The part only sets DESDE in the values and writes nothing into the answer.
    EXPECT_EQ(answer, Answer::object());
    EXPECT_EQ(TimeTextGiven("HI")(call.values), c.given);
    if (c.logged) {
      ASSERT_THAT(call.records, ::testing::SizeIs(1));
      EXPECT_THAT(call.records[0], HasSubstr("Error convirtiendo hora inicial: "));
      // The record carries some detail after the prefix, not the prefix alone.
      EXPECT_GT(call.records[0].size(), std::string("Error convirtiendo hora inicial: ").size());
    } else {
      EXPECT_THAT(call.records, IsEmpty());
    }
  }
}

TEST(TimeOfDayTest, ThePartDeclaresWhatItReadsAndSets) {
  PartDescription description;
  DateWithTimeOf("HASTA", "FF", "HF", "x")->Describe(description);
  EXPECT_THAT(description.uses, ElementsAre("FF", "HF"));
  ASSERT_EQ(description.sets.size(), 1u);
  EXPECT_EQ(description.sets[0].name, "HASTA");
  // both branches of the condition are named
  const OptionTest given = TimeTextGiven("HF");
  // One probe for each branch.
  EXPECT_EQ(given.probes.size(), 2u);
}

}  // namespace
}  // namespace ovisto
