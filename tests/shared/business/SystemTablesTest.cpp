/*
 * Each test gets a database attached from the suite and one transaction opened in SetUp and
 * dropped in TearDown. Run, Scalar and Count all go through Tx, so they may only be called between
 * those two. Script joins the creation script and the upgrade script, in that order, with a
 * newline after each.
 */
#include "tests/shared/business/SystemTablesTest.h"

#include <stdexcept>

#include "platform/fb/Statement.h"
#include "platform/rtl/FileIo.h"

namespace ovisto::testing {

std::string SystemTablesTest::Script() {
  std::string script;
  for (const char* file : {OVISTO_SYSTEM_TABLES_SQL, OVISTO_SYSTEM_TABLES_UPGRADE_SQL}) {
    const std::string text = rtl::ReadFileOrEmpty(file);
    // A missing or empty fixture stops the suite with the file's path, instead of building a
    // database without tables.
    if (text.empty()) throw std::runtime_error(std::string("no fixture script at ") + file);
    script += text + "\n";
  }
  return script;
}

void SystemTablesTest::SetUp() {
  database_ = Attach();
  transaction_.emplace(database_);
}

void SystemTablesTest::TearDown() {
  transaction_.reset();
}

void SystemTablesTest::Run(std::string_view sql) {
  Tx().ExecuteImmediate(sql);
}

std::optional<std::string> SystemTablesTest::Scalar(std::string_view sql) {
  fb::Statement select(Tx(), sql);
  select.Execute();
  // A query that yields no row throws, so an absent row is never confused with a NULL first
  // column, which gives no value.
  if (!select.Fetch()) throw std::runtime_error("no row from: " + std::string(sql));
  const fb::Field field = select[0];
  if (field.IsNull()) return std::nullopt;
  return field.AsString();
}

std::int64_t SystemTablesTest::Count(std::string_view table) {
  // Dereferencing is sound here because COUNT(*) always yields one non-NULL row.
  return std::stoll(*Scalar("SELECT COUNT(*) FROM " + std::string(table)));
}

}  // namespace ovisto::testing
