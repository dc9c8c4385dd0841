#pragma once

#include <string>
#include <string_view>

#include "service/frame/Answer.h"
#include "service/frame/DataMethod.h"
#include "service/frame/ErpConnection.h"
#include "service/frame/FrameServices.h"
#include "service/frame/Options.h"

namespace ovisto {

// What a call has at hand once its connection is open: hooks and bodies of data methods work
// through it.
class DataCall {
 public:
  DataCall(const DataMethod& method, const FrameServices& services, const ovisto::Options& options,
           ovisto::Answer& answer, TOvistoSessionData& session)
      : method_(method),
        services_(services),
        options_(options),
        answer_(answer),
        session_(session) {}

  const ovisto::Options& Options() const { return options_; }
  ovisto::Answer& Answer() { return answer_; }
  TOvistoSessionData& Session() { return session_; }

  // Builds the statement of `lines` (with the paging line when given), prepares it, binds its
  // parameters and opens it.
  fb::Statement& Open(const StatementText& text);
  // Every row of the open statement, converted by `fields`.
  ovisto::Answer ReadRows(fb::Statement& statement, const std::vector<AnswerField>& fields);
  // Writes `text` to the method's dump file when it has one; a failure is logged at level 1
  // and the call goes on.
  void DumpStatement(const StatementText& text);

  // Log values of the call, as the session gave them.
  std::string logUser;
  int connectionId = 0;
  std::string logDescription = "-";

 private:
  const DataMethod& method_;
  const FrameServices& services_;
  const ovisto::Options& options_;
  ovisto::Answer& answer_;
  TOvistoSessionData& session_;
};

// Runs one call of `method`: the answer always starts with "TIMEST" and is always returned;
// failures end up under "ERROR" with a level-0 record. Never throws for a failure of the call.
Answer RunDataMethod(const DataMethod& method, const SessionValues& session,
                     std::string_view usDatos, const FrameServices& services);

// The request object of a call: the text cleaned by SanitizeParams, every character beyond
// ASCII as '?', parsed as JSON; a discarded value when it does not parse or nests
// deeper than the REST layer accepts.
Answer ParseRequest(std::string_view usDatos);

// "dd/mm/yyyy hh:nn:ss" of the current moment with '-' between day, month and year.
std::string AnswerTimestamp();

}  // namespace ovisto
