/*
 * Each helper opens a transaction, hands it to the work, and commits only when the work returns;
 * an exception skips Commit and goes on to the caller.
 */
#include "console/SystemDbWork.h"

#include "platform/fb/Database.h"
#include "platform/fb/Transaction.h"

namespace ovisto::console {

void WriteInTransaction(fb::Database& database, const std::function<void(fb::Transaction&)>& work) {
  fb::Transaction transaction(database);
  work(transaction);
  transaction.Commit();
}

void ReadInTransaction(fb::Database& database, const std::function<void(fb::Transaction&)>& work) {
  fb::Transaction transaction(database, {.readOnly = true});
  work(transaction);
  transaction.Commit();
}

}  // namespace ovisto::console
