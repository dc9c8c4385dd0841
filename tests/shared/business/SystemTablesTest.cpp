#include "tests/shared/business/SystemTablesTest.h"

#include <stdexcept>

#include "platform/fb/Statement.h"
#include "platform/rtl/FileIo.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::testing {

void SystemDatabaseTest::SetUpTestSuite() {
  const std::string script = rtl::ReadFileOrEmpty(OVISTO_SYSTEM_TABLES_SQL);
  if (script.empty()) throw std::runtime_error(std::string("no fixture script at ") + OVISTO_SYSTEM_TABLES_SQL);
  folder_ = std::make_unique<TempDbFolder>();
  path_ = CreateTestDatabase(*folder_, "sistema.fdb", script);
}

void SystemDatabaseTest::TearDownTestSuite() { folder_.reset(); }

void SystemDatabaseTest::SetUp() {
  database_ = fb::Database::Attach(path_, LocalServerSettings());
  transaction_.emplace(database_);
}

void SystemDatabaseTest::TearDown() { transaction_.reset(); }

void SystemDatabaseTest::Run(std::string_view sql) { Tx().executeImmediate(sql); }

std::optional<std::string> SystemDatabaseTest::Scalar(std::string_view sql) {
  fb::Statement select(Tx(), sql);
  select.execute();
  if (!select.fetch()) throw std::runtime_error("no row from: " + std::string(sql));
  const fb::Field field = select[0];
  if (field.isNull()) return std::nullopt;
  return field.asString();
}

std::int64_t SystemDatabaseTest::Count(std::string_view table) {
  return std::stoll(*Scalar("SELECT COUNT(*) FROM " + std::string(table)));
}

}  // namespace ovisto::testing
