#pragma once
// The frame every data method runs in: one call of a DataMethod from its request text to its
// answer, through the steps the method lists (DataMethod.h).
//
// A call lives on one thread and keeps everything it works with (answer, values, connection,
// statements) to itself; the method and the services are shared read-only by every call.

#include <string>
#include <string_view>

#include "service/frame/Answer.h"
#include "service/frame/DataMethod.h"
#include "service/frame/ErpConnection.h"
#include "service/frame/FrameServices.h"
#include "service/frame/Options.h"

namespace ovisto {

// What a method's Body has at hand once its connection is open.
class DataCall {
 public:
  DataCall(const DataMethod& method, const FrameServices& services, ovisto::Options& values,
           ovisto::Answer& answer, TOvistoSessionData& session)
      : method_(method), services_(services), values_(values), answer_(answer), session_(session) {}

  const ovisto::Options& Options() const { return values_; }
  ovisto::Options& Values() { return values_; }
  ovisto::Answer& Answer() { return answer_; }
  TOvistoSessionData& Session() { return session_; }

  // Prepares `text` as a new statement on the call's transaction, binds its parameters and
  // executes it.
  fb::Statement Open(const StatementText& text);
  // Every row of the open statement, converted by `fields`.
  ovisto::Answer ReadRows(fb::Statement& statement, const std::vector<AnswerField>& fields);
  // Writes `text` to `fileName` in the dump folder; a failure is logged at level 1 and the call
  // goes on.
  void DumpStatement(const StatementText& text, const std::string& fileName);

  // Log values of the call, as the session gave them.
  std::string logUser;
  int connectionId = 0;
  std::string logDescription = "-";

 private:
  const DataMethod& method_;
  const FrameServices& services_;
  ovisto::Options& values_;
  ovisto::Answer& answer_;
  TOvistoSessionData& session_;
};

// Runs one call of `method`: the answer always starts with "TIMEST" and is always returned;
// failures end up under "ERROR" (a database failure with the database's own message) with a
// level-0 record. Never throws for a failure of the call.
Answer RunDataMethod(const DataMethod& method, const SessionValues& session,
                     std::string_view usDatos, const FrameServices& services);

// The request object of a call: the text cleaned by SanitizeParams, every character beyond
// ASCII as '?', parsed as JSON; a discarded value when it does not parse or nests
// deeper than the REST layer accepts.
Answer ParseRequest(std::string_view usDatos);

// "dd/mm/yyyy hh:nn:ss" of the current moment with '-' between day, month and year.
std::string AnswerTimestamp();

}  // namespace ovisto
