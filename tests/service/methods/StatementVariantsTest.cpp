/*
 * Checks that every statement text the data methods can build, across their option branches,
 * prepares and runs on the ERP test database and yields the columns the methods read. Variants
 * lists the requests for each method. Statements turns one request into the main statement and,
 * for a counted method with CT above 19, its count statement. The test runs them all inside one
 * transaction that it rolls back at the end.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/fb/Database.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "service/frame/DataMethod.h"
#include "service/frame/Options.h"
#include "service/frame/StatementText.h"
#include "service/methods/catalogue/CatalogueLists.h"
#include "service/methods/sales/PeriodSales.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/erp/ErpFixture.h"

namespace ovisto {
namespace {

using Json = nlohmann::ordered_json;

// One variant of a method's statement: the options that select its branches.
struct Variant {
  // Not owned; the variants take the addresses of the k-prefixed method objects.
  const DataMethod* method;
  Json request;
};

constexpr const char* kNoDay = "30-12-1899 00:00:00";  // day 0: the bound's line is left out

// Every branch of every option of the methods built so far. A new method adds its rows here.
std::vector<Variant> Variants() {
  std::vector<Variant> variants = {
      {&kGetAlmacenes, Json::object()},   {&kGetFamilias, Json::object()},
      {&kGetMarcas, Json::object()},      {&kGetSubfamilias, Json::object()},
      {&kGetSubfamilias, {{"FA", "02"}}},
  };
  // The four combinations of a given or missing start (FI) and end (FF) bound.
  const std::vector<Json> bounds = {{{"FI", "01-03-2024"}, {"FF", "31-03-2024"}},
                                    {{"FI", kNoDay}, {"FF", "31-03-2024"}},
                                    {{"FI", "01-03-2024"}, {"FF", kNoDay}},
                                    {{"FI", kNoDay}, {"FF", kNoDay}}};
  for (const DataMethod* grouped :
       {&kGetVentasFechas, &kGetComprasFechas, &kGetAlbaranesAgrupados}) {
    // CT 20 is above 19, so for a counted method each of these variants also builds the count
    // statement.
    for (const char* unit :
         {"YEAR", "MONTH", "WEEK", "DAY", "WEEKDAY", "YEARDAY", "HOUR", "MINUTE", "SECOND"}) {
      for (const char* direction : {"ASC", "DESC"}) {
        variants.push_back(
            {grouped,
             {{"GR", unit}, {"O", direction}, {"CT", 20}, {"PG", 2}, {"FI", "01-03-2024"}}});
      }
    }
    for (const Json& bound : bounds) {
      // Of these page sizes only 20 passes the CT-above-19 test in Statements, so only it adds a
      // count statement.
      for (const int pageSize : {0, 5, 20}) {
        Json request = bound;
        request["GR"] = "DAY";
        request["CT"] = pageSize;
        // Only kGetVentasFechas also varies TF, which doubles its rows: 4 bounds × 3 sizes × 2
        // kinds = 24, against 12 for each other method.
        if (grouped != &kGetVentasFechas) {
          variants.push_back({grouped, request});
          continue;
        }
        for (const char* dateKind : {"FT", "AP"}) {
          request["TF"] = dateKind;
          variants.push_back({grouped, request});
        }
      }
    }
  }
  for (const Json& bound : bounds) {
    for (const char* direction : {"ASC", "DESC"}) {
      Json request = bound;
      // CT 0 keeps these variants below the count threshold, so each runs one statement.
      request["CT"] = 0;
      request["O"] = direction;
      variants.push_back({&kGetAlbaranesDetalle, request});
    }
  }
  return variants;
}

// The statements one call of the variant runs: the main one and, for a counting method with
// CT above 19, its count.
std::vector<StatementText> Statements(const Variant& variant) {
  const DataMethod& method = *variant.method;
  const Options options = ReadOptions(method.keys, variant.request);
  // An unpaged method gets no paging line.
  const StatementText text =
      BuildStatementText(method.lines, options, method.paged ? PagingLine(options) : std::nullopt);
  std::vector<StatementText> statements = {text};
  // Both conditions are needed: for a counted method CT 20 adds a count statement, while CT 5 does
  // not.
  if (method.counted && options.Integer("CT") > 19) statements.push_back(CountStatementText(text));
  return statements;
}

TEST(StatementVariantsTest, EveryVariantPreparesAndRunsOnTheErpTestDatabase) {
  const testing::ErpFixture erp;
  auto database = fb::Database::Attach(erp.ConnectionString(), testing::LocalServerSettings());
  fb::Transaction transaction(database);
  std::size_t ran = 0;
  for (const Variant& variant : Variants()) {
    const auto statements = Statements(variant);
    for (std::size_t i = 0; i < statements.size(); ++i) {
      const StatementText& text = statements[i];
      SCOPED_TRACE(variant.method->name + " " + variant.request.dump() + "\n" + text.Sql());
      // A throw while preparing, binding or running one statement is recorded as a failure, and
      // the loop goes on to the next statement.
      try {
        fb::Statement statement(transaction, text.Sql());
        BindParameters(statement, text);
        statement.Execute();
        statement.Fetch();
        if (i == 0) {  // every column a row reads is there
          // Constant fields read no column, so they are skipped.
          for (const AnswerField& field : variant.method->rows) {
            if (field.kind != ValueKind::Constant) {
              EXPECT_TRUE(statement.FindColumn(field.source)) << field.source;
            }
          }
        } else {
          // The count statement (index 1) must yield NUM_ITEMS.
          EXPECT_TRUE(statement.FindColumn("NUM_ITEMS"));
        }
        ++ran;
      } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
      }
    }
  }
  // Variants yields 5 + 54 + 48 + 8 = 115 requests, and ran counts each statement that did not
  // throw, count statements included.
  EXPECT_GT(ran, 100u);
  // Nothing that ran is committed.
  transaction.Rollback();
}

}  // namespace
}  // namespace ovisto
