/*
 * Builds statement texts from declared lines and request options: the paging line from CT and PG,
 * conditional lines with their bound parameters, the count wrapper around a finished text, and the
 * date bound that drops out at day zero.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "service/frame/DataMethodFrame.h"
#include "service/frame/StatementText.h"

namespace ovisto {
namespace {

// Parses the request JSON, then reads the declared keys from it, applying presets where values are
// missing or unreadable.
Options Read(const std::vector<OptionKey>& keys, const char* request) {
  return ReadOptions(keys, ParseRequest(request));
}

const std::vector<OptionKey> kPagingKeys = {IntegerKey("CT", 1), IntegerKey("PG", 1)};

// SKIP is (PG − 1) × CT: CT 20 and PG 3 give 40, and PG 0 gives −10. A CT of 0 or below gives no
// paging line at all.
TEST(PagingLineTest, FollowsPageSizeAndPage) {
  struct Case {
    const char* request;
    std::optional<std::string> line;
  };
  for (const auto& c :
       {Case{R"({"CT":20,"PG":3})", "FIRST 20 SKIP 40"}, Case{R"({"CT":20})", "FIRST 20 SKIP 0"},
        Case{R"({"CT":"20"})", "FIRST 20 SKIP 0"},
        Case{R"({"CT":"abc"})", "FIRST 1 SKIP 0"},  // the preset stays
        Case{R"({"CT":0})", std::nullopt}, Case{R"({"CT":-5})", std::nullopt},
        Case{R"({"CT":10,"PG":0})", "FIRST 10 SKIP -10"},
        // computed in 64 bits: no overflow for large pages
        Case{R"({"CT":2147483647,"PG":2147483647})",
             "FIRST 2147483647 SKIP 4611686011984936962"}}) {
    EXPECT_EQ(PagingLine(Read(kPagingKeys, c.request)), c.line) << c.request;
  }
}

TEST(StatementTextTest, AddsConditionalLinesWithTheirParametersAndThePagingLine) {
  const std::vector<StatementLine> lines = {
      Line("SELECT "),
      Line("X "),
      Line("FROM T "),
      Line("WHERE A = :A ").When(TextNotEmpty("TX")).Bind("A", TextOf("TX")),
      Line("ORDER BY X ", Opt("O")),
  };
  const std::vector<OptionKey> keys = {TextKey("TX"), SortKey("O", "DESC"), IntegerKey("CT", 0)};

  // Without TX the WHERE line and its parameter are left out. O keeps its preset DESC, and the
  // lines are joined with newlines.
  const auto without = BuildStatementText(lines, Read(keys, "{}"));
  EXPECT_EQ(without.Sql(), "SELECT \nX \nFROM T \nORDER BY X DESC");
  EXPECT_TRUE(without.parameters.empty());

  const auto with =
      BuildStatementText(lines, Read(keys, R"({"TX":"abc","O":"ASC"})"), "FIRST 5 SKIP 0");
  EXPECT_EQ(with.Sql(), "SELECT \nFIRST 5 SKIP 0\nX \nFROM T \nWHERE A = :A \nORDER BY X ASC");
  ASSERT_EQ(with.parameters.size(), 1u);
  EXPECT_EQ(with.parameters[0].first, "A");
  EXPECT_EQ(std::get<std::string>(with.parameters[0].second), "abc");

  // The whole text, paging included, is wrapped in a COUNT(*) subquery, and its parameters are
  // kept.
  const auto count = CountStatementText(with);
  EXPECT_EQ(
      count.Sql(),
      "SELECT COUNT(*) AS NUM_ITEMS FROM ( \nSELECT \nX \nFROM T \nWHERE A = :A \nORDER BY X ASC\n )");
  EXPECT_EQ(count.parameters.size(), 1u);
}

TEST(StatementTextTest, OnlyCheckedKeywordsMayBeWrittenIntoAStatement) {
  const std::vector<StatementLine> lines = {Line("SELECT * FROM T WHERE N = '", Opt("TX"), "'")};
  // TX is a text key, not a checked keyword, so writing it into the statement throws.
  EXPECT_THROW(BuildStatementText(lines, Read({TextKey("TX")}, R"({"TX":"x"})")), std::logic_error);
}

TEST(StatementTextTest, DateBoundsBindTheDayAndVanishAtDayZero) {
  const std::vector<StatementLine> lines = {
      Line("SELECT * FROM T WHERE 1=1 "),
      Line("AND F >= :DESDE ").When(DateSet("FI")).Bind("DESDE", DayOf("FI")),
  };
  const std::vector<OptionKey> keys = {DateKey("FI", "01-01-2020 00:00:00")};
  const auto text = BuildStatementText(lines, Read(keys, R"({"FI":"25-12-2024 10:30:00"})"));
  ASSERT_EQ(text.parameters.size(), 1u);
  EXPECT_EQ(std::get<fb::Date>(text.parameters[0].second), (fb::Date{2024, 12, 25}));
  // "30-12-1899" is day zero, so DateSet is false and only the first line remains.
  EXPECT_EQ(BuildStatementText(lines, Read(keys, R"({"FI":"30-12-1899"})")).lines.size(), 1u);
}

}  // namespace
}  // namespace ovisto
