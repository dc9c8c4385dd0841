#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "service/frame/Answer.h"
#include "service/frame/AnswerParts.h"
#include "service/frame/Options.h"
#include "service/frame/Query.h"
#include "service/frame/RowConversion.h"
#include "service/frame/StatementText.h"

namespace ovisto {

class DataCall;

// Which writer the level-0 record of a failed call goes through.
enum class ErrorRecord {
  WriteLog,    // user = login, origin = the description
  WriteLogBD,  // origin = id, "-" and the description
};

// The steps of a call after the answer's "TIMEST", in the order a method runs them.
enum class FrameStep {
  LeadingKeys,    // the method's keys that come right after "TIMEST", before the session check
  SessionCheck,   // no LOGIN in the session: the answer is "TIMEST" (and leading keys) alone
  OptionKeys,     // request parsing and the option keys
  SessionValues,  // LOGIN, BD_ID, PARAM_DATABASE, PARAM_DESCRIPCION
  Connection,     // the call's ERP connection
  Statements,     // the statements and keys of the answer
  SuccessRecord,  // the level-2 record
  CountQuery,     // "NI" of a counted query when CT > 19
};

// The order almost every method follows.
inline const std::vector<FrameStep> kDefaultSteps = {
    FrameStep::SessionCheck, FrameStep::OptionKeys, FrameStep::SessionValues,
    FrameStep::Connection,   FrameStep::Statements, FrameStep::SuccessRecord,
    FrameStep::CountQuery};

// The particulars of one data method; the frame (RunDataMethod) does everything else.
//
//   const DataMethod kGetSubfamilias = DataMethod("GetSubfamilias")
//       .Keys({TextKey("FA")})
//       .Steps({FrameStep::SessionCheck, FrameStep::SessionValues, FrameStep::OptionKeys,
//               FrameStep::Connection, FrameStep::Statements, FrameStep::SuccessRecord})
//       .Statement({Line("SELECT SUBFAMILIA_, NOMBRE "),
//                   Line("FROM SUBFAMILIA "),
//                   Line("WHERE FAMILIA_=:FAMILIA_").When(TextNotEmpty("FA"))
//                                                   .Bind("FAMILIA_", TextOf("FA")),
//                   Line("ORDER BY SUBFAMILIA_ ASC ")})
//       .Rows({AsString("subfamilia", "SUBFAMILIA_"), AsString("nombre", "NOMBRE")})
//       .SuccessLog("GetSubfamilias ")
//       .ErrorLog(ErrorRecord::WriteLog);
//
// A method of several statements declares its answer as parts instead (AnswerParts.h):
//
//       .Answer({Rows("DATA", kHeader, kHeaderFields).FirstRowOnly()
//                    .Each({Rows("lineas", kLines, kLineFields)})})
//
// Declarations are checked when the service starts (CheckDataMethod).
struct DataMethod {
  explicit DataMethod(std::string methodName) : name(std::move(methodName)), errorName(name) {}

  // Published without the request parameter usDatos.
  DataMethod& WithoutRequest();
  // Option keys in the order they are read.
  DataMethod& Keys(std::vector<OptionKey> optionKeys);
  // The steps in another order than kDefaultSteps.
  DataMethod& Steps(std::vector<FrameStep> order);

  // The one statement whose rows are answered under "DATA".
  DataMethod& Statement(std::vector<StatementLine> statementLines);
  // The paging line from CT and PG after the first line (needs the key CT).
  DataMethod& Paged();
  // The count query and "NI" when CT > 19 (pages too).
  DataMethod& Counted();
  // Writes the statement, before it runs, to <dump folder>/<fileName> ("query_diario.sql").
  DataMethod& Dump(std::string fileName);
  DataMethod& Rows(std::vector<AnswerField> rowFields);

  // The answer's parts, in order (after the "DATA" rows of Statement when it has one).
  DataMethod& Answer(AnswerParts answerParts);
  // Parts that run right after "TIMEST", before the session check (no statement).
  DataMethod& LeadingKeys(AnswerParts answerParts);
  // Replaces the answer's parts for a method that no part describes; the body adds its own keys
  // through the DataCall. Declaring a statement or parts beside it is refused.
  DataMethod& Body(std::function<void(DataCall&)> run);

  template <typename... Pieces>
  DataMethod& SuccessLog(Pieces&&... pieces) {
    successLog.clear();
    (successLog.emplace_back(TextPiece(std::forward<Pieces>(pieces))), ...);
    return *this;
  }
  // The writer of the error record and the name its text starts with (the method's name when
  // not given).
  DataMethod& ErrorLog(ErrorRecord writer, std::optional<std::string> nameInRecord = std::nullopt);

 private:
  DataMethod& UpdateParts();

 public:
  std::string name;
  std::string errorName;
  bool takesRequest = true;
  std::vector<OptionKey> keys;
  std::vector<FrameStep> steps = kDefaultSteps;
  Query statement;  // of Statement(); no lines when the method has none
  std::vector<AnswerField> rows;
  AnswerParts declaredParts;  // of Answer()
  // What the frame runs: the "DATA" rows of Statement (when it has lines), then declaredParts.
  // Kept by the builder functions above.
  AnswerParts parts;
  std::vector<RowValue> rowValues;  // every value the parts set, kept with `parts`
  AnswerParts leadingParts;
  std::function<void(DataCall&)> body;
  TextPieces successLog;
  ErrorRecord errorRecord = ErrorRecord::WriteLogBD;
};

// A published data method that this build does not compute: after the session check it answers
// "El método <name> no está disponible en este servicio", before it reads anything else.
DataMethod UnavailableMethod(std::string name, bool takesRequest = true);

}  // namespace ovisto
