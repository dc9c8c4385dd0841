/*
 * Prepares SQL whose :NAME parameters were rewritten to '?' and drives it through the isc_dsql_*
 * client calls. The Impl constructor allocates and prepares the statement, reads its type, then
 * describes the output columns and the input parameters. Each output XSQLVAR points at a buffer
 * owned by a Column, so fetched values land straight in columns_. Execute binds the current
 * parameter values, writing text for blob positions as new blobs. It then opens a cursor, receives
 * a single row into the output buffers, or just runs. Fetch walks that cursor or hands out the
 * pending row, reading whole blobs each time.
 */
#include "platform/fb/Statement.h"

#include <algorithm>
#include <cstring>

#include "platform/fb/DbError.h"
#include "platform/fb/Transaction.h"
#include "platform/fb/detail/Column.h"
#include "platform/fb/detail/DateCodec.h"
#include "platform/fb/detail/Handles.h"
#include "platform/fb/detail/InputParameters.h"
#include "platform/fb/detail/NamedParameters.h"
#include "platform/fb/detail/RawStatement.h"
#include "platform/fb/detail/SqlDa.h"
#include "platform/fb/detail/Status.h"
#include "platform/rtl/AsciiCase.h"

namespace ovisto::fb {

using namespace detail;

namespace {

// The value isc_dsql_fetch returns after the last row; Fetch treats it as end of data, not as an
// error.
constexpr ISC_STATUS kNoMoreRows = 100;
// Size of each blob segment read or written; 32 KiB fits the unsigned short length the segment
// calls take.
constexpr unsigned short kBlobSegment = 32 * 1024;

// The low bit of sqltype only marks nullability and is masked off. Integer types with a negative
// scale are fixed-point: SQL_LONG with sqlscale -2 becomes Numeric, and with 0 it becomes Integer.
// Blobs are TextBlob only for the text subtype.
ColumnType TypeOf(const XSQLVAR& var) {
  const auto type = var.sqltype & ~1;
  const bool scaled = var.sqlscale < 0;
  switch (type) {
    case SQL_SHORT: return scaled ? ColumnType::Numeric : ColumnType::SmallInt;
    case SQL_LONG: return scaled ? ColumnType::Numeric : ColumnType::Integer;
    case SQL_INT64: return scaled ? ColumnType::Numeric : ColumnType::BigInt;
    case SQL_FLOAT: return ColumnType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return ColumnType::Double;
    case SQL_TYPE_DATE: return ColumnType::Date;
    case SQL_TYPE_TIME: return ColumnType::Time;
    case SQL_TIMESTAMP: return ColumnType::Timestamp;
    case SQL_TEXT: return ColumnType::Char;
    case SQL_VARYING: return ColumnType::VarChar;
    case SQL_BLOB: return var.sqlsubtype == isc_blob_text ? ColumnType::TextBlob : ColumnType::Blob;
    case SQL_BOOLEAN: return ColumnType::Boolean;
    default: return ColumnType::Other;
  }
}

// Only the three integer types carry a scale; DescribeOutput reports 0 for every other type.
bool IsScalable(const XSQLVAR& var) {
  const auto type = var.sqltype & ~1;
  return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

// Takes exactly `length` bytes, since the described name fields carry their own length, and
// converts them from the connection charset to UTF-8.
std::string Name(const char* text, short length, Charset charset) {
  return ToUtf8(charset, std::string_view(text, static_cast<std::size_t>(length)));
}

// Reads a number the server put in an info buffer: little-endian, `length` bytes.
std::int64_t InfoInteger(const char* bytes, short length) {
  return isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(bytes), length);
}

}  // namespace

// Owns the statement handle, the output descriptor and the column buffers, and shares ownership of
// the transaction handle, which also keeps the database handle reachable.
class Statement::Impl {
 public:
  // Order matters. The named parameters are parsed first, so the server gets '?' text in its own
  // charset. Prepare only needs to report the column count; DescribeOutput then builds the real
  // descriptor. The input description is checked against the number of '?' found in the text.
  Impl(const std::shared_ptr<TransactionHandle>& transaction, std::string_view sql)
      : tx_(transaction), charset_(tx_->database->charset), firstLine_(detail::FirstLine(sql)) {
    auto parsed = ParseNamedParameters(sql);
    const auto serverSql = FromUtf8(charset_, parsed.sql);
    Status status;
    isc_dsql_allocate_statement(status.Get(), &tx_->database->handle, statement_.Get());
    status.Check([&] { return Quoted("prepare", firstLine_); }, charset_);
    // Room for one variable is enough: prepare fills sqld with the real column count even when it
    // exceeds that room.
    SqlDa output(1);
    isc_dsql_prepare(status.Get(), &tx_->handle, statement_.Get(), 0, serverSql.c_str(),
                     SQL_DIALECT_V6, output.Get());
    status.Check([&] { return Quoted("prepare", firstLine_); }, charset_);
    // Read before any execution so IsSelect is known; StatementType leaves its status for this
    // Check.
    statementType_ = StatementType(status.Get(), statement_.Get());
    status.Check([&] { return Quoted("prepare", firstLine_); }, charset_);
    DescribeOutput(std::move(output));
    auto described = DescribeInput(parsed.positions.size());
    parameters_ = std::make_unique<InputParameters>(std::move(parsed.positions),
                                                    std::move(parsed.names), std::move(described));
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  InputParameters& Parameters() { return *parameters_; }
  const std::string& FirstLine() const { return firstLine_; }
  detail::Charset Charset() const { return charset_; }
  // These are the only statement types for which Execute opens a cursor.
  bool IsSelect() const {
    return statementType_ == isc_info_sql_stmt_select ||
           statementType_ == isc_info_sql_stmt_select_for_upd;
  }
  const std::vector<detail::Column>& Columns() const { return columns_; }

  // Closes any open cursor and drops an unread single row first, so a re-execution starts clean.
  // Bind runs on every call, so each execution writes its blob parameters as new blobs in this
  // transaction.
  void Execute() {
    Close();
    pendingRow_ = false;
    XSQLDA* input = parameters_->Bind([this](std::string_view bytes) { return WriteBlob(bytes); });
    Status status;
    // A select opens a cursor and gets no output here. A non-select with columns receives its one
    // row in output_ at once, and Fetch hands that row out. Anything else just runs.
    if (IsSelect()) {
      isc_dsql_execute2(status.Get(), &tx_->handle, statement_.Get(), SQLDA_VERSION1, input,
                        nullptr);
      status.Check([&] { return Quoted("execute", firstLine_); }, charset_);
      // Set only after a successful Check, so a failed execute leaves no cursor for Close to free.
      cursorOpen_ = true;
    } else if (!columns_.empty()) {  // EXECUTE PROCEDURE, ... RETURNING: one row back at once
      isc_dsql_execute2(status.Get(), &tx_->handle, statement_.Get(), SQLDA_VERSION1, input,
                        output_.Get());
      status.Check([&] { return Quoted("execute", firstLine_); }, charset_);
      pendingRow_ = true;
    } else {
      isc_dsql_execute(status.Get(), &tx_->handle, statement_.Get(), SQLDA_VERSION1, input);
      status.Check([&] { return Quoted("execute", firstLine_); }, charset_);
    }
  }

  // Returns the pending single row once, without a server call; otherwise it fetches the next
  // cursor row into the column buffers. Blob columns are read in full for every row, so their
  // bytes are ready without further calls.
  bool Fetch() {
    if (pendingRow_) {
      pendingRow_ = false;
      ReadBlobs();
      return true;
    }
    // Also false after the cursor was closed at its end, so calling Fetch again does no harm.
    if (!cursorOpen_) return false;
    Status status;
    const auto result =
        isc_dsql_fetch(status.Get(), statement_.Get(), SQLDA_VERSION1, output_.Get());
    // Tested before the status: reaching the end is not an error, and the cursor is closed at
    // once.
    if (result == kNoMoreRows) {
      Close();
      return false;
    }
    status.Check([&] { return Quoted("fetch", firstLine_); }, charset_);
    ReadBlobs();
    return true;
  }

  // Frees only the cursor (DSQL_close) and keeps the prepared statement for re-execution. The flag
  // is cleared before the call, so a failing close is not tried again.
  void Close() {
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    Status status;
    isc_dsql_free_statement(status.Get(), statement_.Get(), DSQL_close);
    status.Check([&] { return Quoted("close cursor of", firstLine_); }, charset_);
  }

  // The reply starts with isc_info_sql_records and a two-byte total length, so the items begin at
  // offset 3. Each item is a code byte, a two-byte length and that many bytes of count. Codes
  // other than the three summed, such as the select count, are skipped. Example: an update-count
  // item of length 4 holding 3 adds 3 and advances p by 7.
  std::uint64_t RowsAffected() {
    const char items[] = {isc_info_sql_records, isc_info_end};
    char buffer[128] = {};
    Status status;
    isc_dsql_sql_info(status.Get(), statement_.Get(), sizeof items, items, sizeof buffer, buffer);
    status.Check([&] { return Quoted("count rows of", firstLine_); }, charset_);
    std::uint64_t inserted = 0, updated = 0, deleted = 0;
    // Any other first byte counts as no rows affected.
    if (buffer[0] != isc_info_sql_records) return 0;
    for (const char* p = buffer + 3; p < buffer + sizeof buffer && *p != isc_info_end;) {
      const char item = *p;
      const auto length = static_cast<short>(InfoInteger(p + 1, 2));
      const auto value = static_cast<std::uint64_t>(InfoInteger(p + 3, length));
      if (item == isc_info_req_insert_count) inserted = value;
      if (item == isc_info_req_update_count) updated = value;
      if (item == isc_info_req_delete_count) deleted = value;
      p += 3 + length;
    }
    return inserted + updated + deleted;
  }

 private:
  // Replaces the one-variable descriptor with one sized to the real column count and describes it.
  // Each column then gets its own zeroed buffer of sqllen plus two bytes, room for a VARCHAR's
  // length prefix. sqldata points at that buffer and sqlind at the Column's indicator, which
  // IsNull reads.
  void DescribeOutput(SqlDa first) {
    const auto count = static_cast<std::size_t>(first.Get()->sqld);
    output_ = SqlDa(count);
    // With no columns, describe is skipped; columns_ ends up empty and Execute takes the plain
    // path.
    if (count > 0) {
      Status status;
      isc_dsql_describe(status.Get(), statement_.Get(), SQLDA_VERSION1, output_.Get());
      status.Check([&] { return Quoted("describe", firstLine_); }, charset_);
    }
    columns_ =
        std::vector<detail::Column>(count);  // never resized again: the XSQLDA points into it
    for (std::size_t i = 0; i < count; ++i) {
      XSQLVAR* var = output_.Var(i);
      auto& column = columns_[i];
      column.info.name = Name(var->aliasname, var->aliasname_length, charset_);
      column.info.fieldName = Name(var->sqlname, var->sqlname_length, charset_);
      column.info.relation = Name(var->relname, var->relname_length, charset_);
      column.info.type = TypeOf(*var);
      column.info.scale =
          IsScalable(*var) ? var->sqlscale : 0;  // text and blobs keep other data here
      column.info.length = var->sqllen;
      column.info.nullable = (var->sqltype & 1) != 0;
      column.sqlType = static_cast<short>(var->sqltype & ~1);
      column.sqlSubType = var->sqlsubtype;
      column.sqlScale = var->sqlscale;
      column.sqlLength = var->sqllen;
      column.charset = charset_;
      const auto bytes = static_cast<std::size_t>(var->sqllen) + sizeof(ISC_USHORT);
      column.data = std::make_unique<char[]>(bytes);
      std::memset(column.data.get(), 0, bytes);
      var->sqltype = static_cast<short>(var->sqltype | 1);  // always hand us the indicator
      var->sqldata = column.data.get();
      var->sqlind = &column.indicator;
    }
  }

  // A descriptor sized for the '?' count of the rewritten text. If the server describes a
  // different number, prepare fails with both counts.
  SqlDa DescribeInput(std::size_t expected) {
    SqlDa input(expected);
    if (expected == 0) return input;
    Status status;
    isc_dsql_describe_bind(status.Get(), statement_.Get(), SQLDA_VERSION1, input.Get());
    status.Check([&] { return Quoted("describe parameters of", firstLine_); }, charset_);
    if (input.Described() != expected) {
      throw DbError(Quoted("prepare", firstLine_),
                    "the server sees " + std::to_string(input.Described()) +
                        " parameters, the text has " + std::to_string(expected));
    }
    return input;
  }

  // The column buffer of a blob holds only the blob id. Its bytes are replaced with the current
  // row's blob, or left empty for NULL.
  void ReadBlobs() {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      auto& column = columns_[i];
      if (column.sqlType != SQL_BLOB) continue;
      column.blobBytes.clear();
      if (!column.IsNull())
        column.blobBytes = ReadBlob(*reinterpret_cast<ISC_QUAD*>(column.data.get()), column);
    }
  }

  // Appends segments while isc_get_segment returns 0 or isc_segment, which marks a partial segment
  // that still counts. Any other result ends the loop. End of blob (isc_segstr_eof) is the normal
  // end, and every other code is raised. The blob is closed first, under its own status, so the
  // read error is kept.
  std::string ReadBlob(ISC_QUAD id, const detail::Column& column) {
    auto context = [&] { return Quoted("read blob column", column.info.name); };
    isc_blob_handle blob = 0;
    Status status;
    isc_open_blob2(status.Get(), &tx_->database->handle, &tx_->handle, &blob, &id, 0, nullptr);
    status.Check(context, charset_);
    std::string bytes;
    char segment[kBlobSegment];
    for (;;) {
      unsigned short length = 0;
      const auto result = isc_get_segment(status.Get(), &blob, &length, sizeof segment, segment);
      if (result != 0 && result != isc_segment) break;
      bytes.append(segment, length);
    }
    const bool failed = status.Code() != isc_segstr_eof;
    Status closeStatus;
    isc_close_blob(closeStatus.Get(), &blob);
    if (failed) status.Raise(context(), charset_);
    return bytes;
  }

  // Writes the bytes in chunks of at most kBlobSegment: 70,000 bytes go as 32,768, 32,768 and
  // 4,464. Empty input creates an empty blob. On a failed write the blob is cancelled under a
  // separate status before raising. Returns the blob id for Bind to store.
  ISC_QUAD WriteBlob(std::string_view bytes) {
    auto context = [&] { return Quoted("write blob for", firstLine_); };
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    Status status;
    isc_create_blob2(status.Get(), &tx_->database->handle, &tx_->handle, &blob, &id, 0, nullptr);
    status.Check(context, charset_);
    for (std::size_t offset = 0; offset < bytes.size(); offset += kBlobSegment) {
      const auto length = std::min<std::size_t>(kBlobSegment, bytes.size() - offset);
      isc_put_segment(status.Get(), &blob, static_cast<unsigned short>(length),
                      bytes.data() + offset);
      if (status.Failed()) {
        Status cancelStatus;
        isc_cancel_blob(cancelStatus.Get(), &blob);
        status.Raise(context(), charset_);
      }
    }
    isc_close_blob(status.Get(), &blob);
    status.Check(context, charset_);
    return id;
  }

  std::shared_ptr<TransactionHandle> tx_;
  detail::Charset charset_;
  std::string firstLine_;
  StatementHandle statement_;  // freed also when the constructor fails
  // An isc_info_sql_stmt_* value; 0 when the server gave none.
  int statementType_ = 0;
  // Its variables point into the buffers of columns_.
  SqlDa output_;
  std::vector<detail::Column> columns_;
  std::unique_ptr<InputParameters> parameters_;
  // True while a select cursor exists on the server that Close must free.
  bool cursorOpen_ = false;
  // True while output_ holds a row from Execute that Fetch has not yet returned.
  bool pendingRow_ = false;
};

namespace {

// Throws with the statement's first line when the text has no parameter of that name. A name used
// at several '?' has one stored value, which feeds them all.
ParameterValue& ValueOf(Statement::Impl& impl, std::string_view name) {
  const int index = impl.Parameters().Find(name);
  if (index < 0) {
    throw DbError(Quoted("set parameter", name),
                  "no such parameter in \"" + impl.FirstLine() + '"');
  }
  return impl.Parameters().Value(static_cast<std::size_t>(index));
}

// Resets the value first so that old text or an old type cannot linger, then copies the encoded
// bytes. The static_assert keeps T within the fixed buffer, which is sized for a timestamp or 8
// bytes, whichever is larger.
template <typename T>
void SetFixed(Statement::Impl& impl, std::string_view name, short sqlType, const T& encoded) {
  static_assert(sizeof(T) <= sizeof(ParameterValue::fixed));
  auto& value = ValueOf(impl, name);
  value = ParameterValue{};
  value.isNull = false;
  value.sqlType = sqlType;
  value.fixedLength = sizeof(T);
  std::memcpy(value.fixed, &encoded, sizeof(T));
}

}  // namespace

Statement::Statement(Transaction& transaction, std::string_view sql)
    : impl_(std::make_unique<Impl>(transaction.Handle(), sql)) {}
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

const std::vector<std::string>& Statement::ParameterNames() const {
  return impl_->Parameters().Names();
}
bool Statement::HasParameter(std::string_view name) const {
  return impl_->Parameters().Find(name) >= 0;
}

// A default ParameterValue is NULL.
void Statement::SetNull(std::string_view name) {
  ValueOf(*impl_, name) = ParameterValue{};
}
void Statement::SetInt32(std::string_view name, std::int32_t value) {
  SetFixed(*impl_, name, SQL_LONG, static_cast<ISC_LONG>(value));
}
void Statement::SetInt64(std::string_view name, std::int64_t value) {
  SetFixed(*impl_, name, SQL_INT64, static_cast<ISC_INT64>(value));
}
void Statement::SetDouble(std::string_view name, double value) {
  SetFixed(*impl_, name, SQL_DOUBLE, value);
}
void Statement::SetDate(std::string_view name, const Date& value) {
  SetFixed(*impl_, name, SQL_TYPE_DATE, EncodeDate(value));
}
void Statement::SetTime(std::string_view name, const Time& value) {
  SetFixed(*impl_, name, SQL_TYPE_TIME, EncodeTime(value));
}
void Statement::SetTimestamp(std::string_view name, const Timestamp& value) {
  SetFixed(*impl_, name, SQL_TIMESTAMP, EncodeTimestamp(value));
}
void Statement::SetBool(std::string_view name, bool value) {
  // Stored as FB_TRUE or FB_FALSE, not as the bytes of a C++ bool.
  SetFixed(*impl_, name, SQL_BOOLEAN, static_cast<FB_BOOLEAN>(value ? FB_TRUE : FB_FALSE));
}
// Sent as CHAR, tagged with the connection's charset id. The text is converted from UTF-8 when it
// is set, so Execute has no conversion left to do.
void Statement::SetText(std::string_view name, std::string_view utf8) {
  auto& value = ValueOf(*impl_, name);
  value = ParameterValue{};
  value.isNull = false;
  value.sqlType = SQL_TEXT;
  value.sqlSubType = CharsetId(impl_->Charset());
  value.text = FromUtf8(impl_->Charset(), utf8);
}
void Statement::ClearParameters() {
  impl_->Parameters().ClearAll();
}

void Statement::Execute() {
  impl_->Execute();
}
bool Statement::Fetch() {
  return impl_->Fetch();
}
void Statement::Close() {
  impl_->Close();
}
std::uint64_t Statement::RowsAffected() const {
  return impl_->RowsAffected();
}
bool Statement::IsSelect() const {
  return impl_->IsSelect();
}

std::size_t Statement::ColumnCount() const {
  return impl_->Columns().size();
}

// Goes through Field so that a bad index throws the same DbError.
const ColumnInfo& Statement::Column(std::size_t index) const {
  return Field(index).Info();
}

std::optional<std::size_t> Statement::FindColumn(std::string_view name) const {
  // Called for every field of every row a method reads by name: compares in place, without
  // upper-cased copies of the names.
  const auto sameName = [name](std::string_view column) {
    // Two-range std::equal also requires equal lengths, so a prefix of a column name does not
    // match.
    return std::equal(name.begin(), name.end(), column.begin(), column.end(),
                      [](char a, char b) { return rtl::ToUpperAscii(a) == rtl::ToUpperAscii(b); });
  };
  const auto& columns = impl_->Columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (sameName(columns[i].info.name)) return i;
  }
  return std::nullopt;
}

fb::Field Statement::Field(std::size_t index) const {
  const auto& columns = impl_->Columns();
  // The message names the statement and the actual column count.
  if (index >= columns.size()) {
    throw DbError(Quoted("read column " + std::to_string(index) + " of", impl_->FirstLine()),
                  "the result has " + std::to_string(columns.size()) + " columns");
  }
  return fb::Field(columns[index]);
}

// With duplicate names, the first matching column wins.
fb::Field Statement::Field(std::string_view name) const {
  const auto index = FindColumn(name);
  if (!index)
    throw DbError(Quoted("read column", name), "no such column in \"" + impl_->FirstLine() + '"');
  return fb::Field(impl_->Columns()[*index]);
}

}  // namespace ovisto::fb
