#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "service/frame/Answer.h"
#include "service/frame/Options.h"
#include "service/frame/RowConversion.h"
#include "service/frame/StatementText.h"

namespace ovisto {

class DataCall;

// Which writer the level-0 record of a failed call goes through.
enum class ErrorRecord {
  WriteLog,    // user = login, origin = the description
  WriteLogBD,  // origin = id, "-" and the description
};

// The particulars of one data method; the frame (RunDataMethod) does everything else.
//
//   const DataMethod kGetSubfamilias = DataMethod("GetSubfamilias")
//       .Keys({TextKey("FA")})
//       .KeysAfterSessionValues()
//       .Statement({Line("SELECT SUBFAMILIA_, NOMBRE "),
//                   Line("FROM SUBFAMILIA "),
//                   Line("WHERE FAMILIA_=:FAMILIA_").When(TextNotEmpty("FA"))
//                                                   .Bind("FAMILIA_", TextOf("FA")),
//                   Line("ORDER BY SUBFAMILIA_ ASC ")})
//       .Rows({AsString("subfamilia", "SUBFAMILIA_"), AsString("nombre", "NOMBRE")})
//       .SuccessLog("GetSubfamilias ")
//       .ErrorLog(ErrorRecord::WriteLog);
struct DataMethod {
  explicit DataMethod(std::string methodName) : name(std::move(methodName)), errorName(name) {}

  // Option keys in the order they are read.
  DataMethod& Keys(std::vector<OptionKey> optionKeys);
  // Read the option keys after the session values instead of before them.
  DataMethod& KeysAfterSessionValues();
  DataMethod& Statement(std::vector<StatementLine> statementLines);
  // The paging line from CT and PG after the first line (needs the key CT).
  DataMethod& Paged();
  // The count query and "NI" when CT > 19 (needs Paged()).
  DataMethod& Counted();
  // Counted, and the count runs before the success record.
  DataMethod& CountedBeforeSuccessLog();
  // Writes the statement, before it runs, to <dump folder>/<fileName> ("query_diario.sql").
  DataMethod& Dump(std::string fileName);
  DataMethod& Rows(std::vector<AnswerField> rowFields);
  template <typename... Pieces>
  DataMethod& SuccessLog(Pieces&&... pieces) {
    successLog.clear();
    (successLog.emplace_back(TextPiece(std::forward<Pieces>(pieces))), ...);
    return *this;
  }
  // The writer of the error record and the name its text starts with (the method's name when
  // not given).
  DataMethod& ErrorLog(ErrorRecord writer, std::optional<std::string> nameInRecord = std::nullopt);
  // Keys added right after "TIMEST", before the session check (e.g. the current year).
  DataMethod& BeforeSessionCheck(std::function<void(Answer&)> addKeys);
  // Keys of the method's own, added right after "DATA".
  DataMethod& AfterRows(std::function<void(DataCall&)> addKeys);
  // Replaces the statement, rows and count steps for methods that run several statements; the
  // body adds its own keys through the DataCall. The success record still follows it.
  DataMethod& Body(std::function<void(DataCall&)> run);

  std::string name;
  std::string errorName;
  std::vector<OptionKey> keys;
  bool keysAfterSession = false;
  std::vector<StatementLine> lines;
  bool paged = false;
  bool counted = false;
  bool countBeforeSuccessLog = false;
  std::optional<std::string> dumpFile;
  std::vector<AnswerField> rows;
  TextPieces successLog;
  ErrorRecord errorRecord = ErrorRecord::WriteLogBD;
  std::function<void(Answer&)> beforeSessionCheck;
  std::function<void(DataCall&)> afterRows;
  std::function<void(DataCall&)> body;
};

}  // namespace ovisto
