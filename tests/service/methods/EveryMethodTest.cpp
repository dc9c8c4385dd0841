// Every statement of every published data method, in every branch its declaration names, runs on
// the ERP test database, and every column its answer reads is there. A method added later is
// covered by being in its area's list.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fb/Database.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "service/frame/MethodCheck.h"
#include "service/methods/DataMethods.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/erp/ErpFixture.h"

namespace ovisto {
namespace {

// Combinations of branch values up to this many are all tried; beyond it each value is tried
// on its own, the others at their presets.
constexpr std::size_t kMaxCombinations = 2048;

using Branches = std::map<std::string, std::vector<OptionValue>>;

void AddBranch(Branches& branches, const std::string& name, const OptionValue& value) {
  auto& values = branches[name];
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

// The values that take each branch of the method: every word of a checked keyword, the probes
// of every condition, and page sizes on both sides of the count.
Branches BranchesOf(const DataMethod& method, const PartDescription& description) {
  Branches branches;
  for (const auto& key : method.keys) {
    if (key.kind != OptionKind::Keyword) continue;
    for (const auto& word : key.allowedWords) AddBranch(branches, key.name, word);
    if (key.emptyAllowed) AddBranch(branches, key.name, std::string());
  }
  for (const auto& probe : description.probes) AddBranch(branches, probe.name, probe.value);
  for (const auto& use : description.queries) {
    if (!use.query->paged) continue;
    for (const std::int32_t pageSize : {0, 5, 20}) AddBranch(branches, "CT", pageSize);
    for (const auto& key : method.keys) {
      if (key.name == "PG") {
        AddBranch(branches, "PG", std::int32_t{1});
        AddBranch(branches, "PG", std::int32_t{2});
      }
    }
  }
  return branches;
}

Options Presets(const DataMethod& method) {
  Options options = PresetOptions(method.keys);
  for (const auto& value : DescribeMethod(method).sets) {
    options.Set(value.name, OptionKind::RowValue, value.Empty());
  }
  return options;
}

OptionKind KindOf(const DataMethod& method, const std::string& name) {
  for (const auto& key : method.keys) {
    if (key.name == name) return key.kind;
  }
  return OptionKind::RowValue;
}

// The presets changed by every combination of branch values (or by each value alone).
std::vector<Options> Combinations(const DataMethod& method, const Branches& branches) {
  const Options presets = Presets(method);
  std::size_t count = 1;
  for (const auto& [name, values] : branches) count *= values.size();
  std::vector<Options> combinations = {presets};
  if (count > kMaxCombinations) {
    for (const auto& [name, values] : branches) {
      for (const auto& value : values) {
        combinations.push_back(presets);
        combinations.back().Set(name, KindOf(method, name), value);
      }
    }
    return combinations;
  }
  for (const auto& [name, values] : branches) {
    std::vector<Options> next;
    for (const auto& combination : combinations) {
      for (const auto& value : values) {
        next.push_back(combination);
        next.back().Set(name, KindOf(method, name), value);
      }
    }
    combinations = std::move(next);
  }
  return combinations;
}

TEST(EveryDataMethod, DeclarationsPassTheStartUpChecks) {
  std::set<std::string> names;
  for (const DataMethod* method : AllDataMethods()) {
    SCOPED_TRACE(method->name);
    EXPECT_NO_THROW(CheckDataMethod(*method));
    EXPECT_TRUE(names.insert(method->name).second) << "listed twice";
  }
  EXPECT_EQ(names.size(), 48u);
}

TEST(EveryDataMethod, EveryStatementOfEveryBranchRunsAndHasTheColumnsItsAnswerReads) {
  const testing::ErpFixture erp;
  auto database = fb::Database::Attach(erp.ConnectionString(), testing::LocalServerSettings());
  fb::Transaction transaction(database);
  std::size_t ran = 0;
  for (const DataMethod* method : AllDataMethods()) {
    const PartDescription description = DescribeMethod(*method);
    std::set<std::string> seen;
    for (const Options& values : Combinations(*method, BranchesOf(*method, description))) {
      for (const auto& use : description.queries) {
        std::vector<StatementText> texts = {use.query->Text(values)};
        if (use.query->counted && values.Integer("CT") > 19) {
          texts.push_back(CountStatementText(texts.front()));
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
          const StatementText& text = texts[i];
          if (!seen.insert(text.Sql()).second) continue;
          SCOPED_TRACE(method->name + "\n" + text.Sql());
          try {
            fb::Statement statement(transaction, text.Sql());
            BindParameters(statement, text);
            statement.Execute();
            statement.Fetch();
            const std::vector<std::string> columns =
                i == 0 ? use.columns : std::vector<std::string>{"NUM_ITEMS"};
            for (const auto& column : columns) {
              EXPECT_TRUE(statement.FindColumn(column)) << "no column " << column;
            }
            ++ran;
          } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
          }
        }
      }
    }
  }
  EXPECT_GT(ran, 50u);
  transaction.Rollback();
}

}  // namespace
}  // namespace ovisto
