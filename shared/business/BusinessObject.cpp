/*
 * Holds the flag handling and the two statement helpers that the row classes build on.
 * LoadFirstRow and Execute each prepare one fb::Statement on the caller's transaction and let the
 * Binder set its parameters before running it. The default row operations do nothing and return 0.
 */
#include "shared/business/BusinessObject.h"

#include <utility>

#include "platform/fb/Statement.h"

namespace ovisto {

TObjetoGestion::TObjetoGestion(std::string tableName, std::string keyFieldName,
                               std::int16_t keyLength)
    : tableName_(std::move(tableName)),
      keyFieldName_(std::move(keyFieldName)),
      keyLength_(keyLength) {}

void TObjetoGestion::NextId(fb::Transaction&) {}

std::int32_t TObjetoGestion::Insert(fb::Transaction&) {
  return 0;
}
std::int32_t TObjetoGestion::Load(fb::Transaction&) {
  return 0;
}
std::int32_t TObjetoGestion::Delete(fb::Transaction&) {
  return 0;
}
std::int32_t TObjetoGestion::Update(fb::Transaction&) {
  return 0;
}

std::int32_t TObjetoGestion::LoadFirstRow(fb::Transaction& transaction, std::string_view sql,
                                          const Binder& bind) {
  // The statement lives only for this call and is bound to the caller's transaction.
  fb::Statement query(transaction, sql);
  bind(query);
  query.Execute();
  // When no row is fetched, neither the fields nor the flags change, and the result is 0.
  if (!query.Fetch()) return 0;
  LoadFromDataSet(query);
  query.Close();
  // Runs after LoadFromDataSet, so the flags end as loaded even if an override does not set them.
  MarkLoaded();
  return 1;
}

std::int32_t TObjetoGestion::Execute(fb::Transaction& transaction, std::string_view sql,
                                     const Binder& bind) {
  fb::Statement statement(transaction, sql);
  bind(statement);
  statement.Execute();
  // The driver's row count is narrowed to 32 bits.
  return static_cast<std::int32_t>(statement.RowsAffected());
}

void TObjetoGestion::MarkLoaded() {
  loaded_ = true;
  empty_ = false;
  modified_ = false;
}

void TObjetoGestion::ResetFlags() {
  loaded_ = false;
  empty_ = false;
  modified_ = false;
}

void TObjetoGestion::MarkCleared() {
  loaded_ = false;
  empty_ = true;
  modified_ = false;
}

}  // namespace ovisto
