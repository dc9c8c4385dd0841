#pragma once

// Common base of the business objects: one object stands for one row of a system-database
// table. The objects neither start nor end transactions: every operation runs its statement
// on the caller's transaction, and the caller commits or rolls back. Database errors
// (fb::DbError) pass to the caller, and the flags then keep their earlier values.
// Not thread-safe: one object and its transaction belong to one thread at a time.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ovisto {

namespace fb {
class Statement;
class Transaction;
}  // namespace fb

class TObjetoGestion {
 public:
  TObjetoGestion() = default;
  TObjetoGestion(const TObjetoGestion&) = delete;
  TObjetoGestion& operator=(const TObjetoGestion&) = delete;
  virtual ~TObjetoGestion() = default;

  virtual void Clear() = 0;
  // Finds a free key for a new row and stores it in the object; the base has no key to find.
  virtual void NextId(fb::Transaction& transaction);
  // Fills the object from the current row of an executed and fetched SELECT.
  virtual void LoadFromDataSet(const fb::Statement& row) = 0;
  // The operations below return the rows found or affected; the base does nothing and
  // returns 0. An update or delete that affects no row leaves the flags as they were.
  virtual std::int32_t Insert(fb::Transaction& transaction);
  virtual std::int32_t Load(fb::Transaction& transaction);
  virtual std::int32_t Delete(fb::Transaction& transaction);
  virtual std::int32_t Update(fb::Transaction& transaction);

  void SetEmpty(bool value) { empty_ = value; }
  void SetModified(bool value) { modified_ = value; }

  bool IsEmpty() const { return empty_; }
  bool IsModified() const { return modified_; }
  bool IsLoaded() const { return loaded_; }
  const std::string& GetTableName() const { return tableName_; }
  const std::string& GetKeyFieldName() const { return keyFieldName_; }
  std::int16_t GetKeyLength() const { return keyLength_; }

 protected:
  using Binder = std::function<void(fb::Statement&)>;

  TObjetoGestion(std::string tableName, std::string keyFieldName, std::int16_t keyLength);

  // Runs a SELECT by key; when it finds a row, fills the object from the first one through
  // LoadFromDataSet. Returns 1 when a row was found, else 0 (the object stays as it was).
  std::int32_t LoadFirstRow(fb::Transaction& transaction, std::string_view sql, const Binder& bind);
  // Runs one INSERT, UPDATE or DELETE; returns the rows it affected.
  static std::int32_t Execute(fb::Transaction& transaction, std::string_view sql,
                              const Binder& bind);

  // After a row was read or written back: loaded, neither empty nor modified.
  void MarkLoaded();
  // After a row was inserted or deleted: no flag set.
  void ResetFlags();
  // As after construction: empty, neither modified nor loaded.
  void MarkCleared();

 private:
  bool empty_ = true;
  bool modified_ = false;
  bool loaded_ = false;
  std::string tableName_;
  std::string keyFieldName_;
  std::int16_t keyLength_ = 0;
};

}  // namespace ovisto
