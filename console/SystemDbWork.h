#pragma once

// Short transactions on the system database for the console's windows. A write is one
// transaction: committed when the work returns, rolled back when it throws (the error then goes
// on to the caller unchanged). A read has a read-only transaction of its own, so that it sees
// what has been committed. A database that is not connected fails with fb::DbError.
// Window thread only.

#include <functional>

namespace ovisto::fb {
class Database;
class Transaction;
}  // namespace ovisto::fb

namespace ovisto::console {

void WriteInTransaction(fb::Database& database, const std::function<void(fb::Transaction&)>& work);
void ReadInTransaction(fb::Database& database, const std::function<void(fb::Transaction&)>& work);

}  // namespace ovisto::console
