/*
 * Runs one call of a data method. RunDataMethod builds a FrameCall, which stamps TIMEST, presets
 * the row values the parts set, then walks the method's steps in order. Connect opens the ERP
 * connection and a DataCall over it. The Statements step runs either the Body on that DataCall or
 * each part, and the parts reach back through CallScope for values and statements. An exception
 * thrown by a step ends the walk and becomes the ERROR key with a level-0 record, so the answer is
 * always returned.
 */
#include "service/frame/DataMethodFrame.h"

#include <exception>
#include <memory>
#include <optional>

#include "platform/dsrest/JsonDepth.h"
#include "platform/fb/DbError.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IntConvert.h"
#include "service/frame/SanitizeParams.h"
#include "service/frame/SqlDump.h"

namespace ovisto {
namespace {

// Keeps ASCII bytes and turns each UTF-8 lead byte into '?', skipping continuation bytes
// (10xxxxxx): "año" (a, 0xC3, 0xB1, o) becomes "a?o".
std::string ToAscii(std::string_view utf8) {
  std::string ascii;
  ascii.reserve(utf8.size());
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      ascii += c;
    else if ((byte & 0xC0) != 0x80)
      ascii += '?';  // one '?' per character, not per byte
  }
  return ascii;
}

// Writes a statement's text to its dump file; a failure is a warning and the call goes on.
void DumpStatementText(const FrameServices& services, const std::string& fileName,
                       const StatementText& text, const DataCall& call,
                       const std::string& methodName) {
  try {
    WriteSqlDump(services.dumpFolder, fileName, text.lines);
  } catch (const std::exception& error) {
    services.log.WriteLogBD(LogLevel::Warning, call.logUser, call.connectionId, call.logDescription,
                            methodName + " no ha podido guardar su SQL: " + error.what());
  }
}

// One call of a method: its steps in the method's order. Lives for one call on one thread.
class FrameCall : public CallScope {
 public:
  FrameCall(const DataMethod& method, const SessionValues& session, std::string_view usDatos,
            const FrameServices& services)
      : method_(method), session_(session), usDatos_(usDatos), services_(services) {}

  Answer Run() {
    answer_["TIMEST"] = AnswerTimestamp();
    // Presets each value any part sets to its empty value, so a condition or binding that reads it
    // before its part runs still finds a value.
    for (const auto& value : method_.rowValues) {
      values_.Set(value.name, OptionKind::RowValue, value.Empty());
    }
    try {
      for (const FrameStep step : method_.steps) {
        // A false step (no login) ends the call without an ERROR; the later steps, the success
        // record included, are skipped.
        if (!RunStep(step)) break;
      }
    } catch (const std::exception& error) {
      // The connection is told of the failure before the message is written; a step that fails
      // before Connect has no connection to tell.
      if (connection_) connection_->NoteFailure(error);
      Fail(fb::MessageOf(error));
    } catch (...) {
      Fail("Error desconocido");
    }
    // call_ holds a reference to *connection_, so it is dropped first; both are released whether
    // the call failed or not.
    call_.reset();
    connection_.reset();
    return std::move(answer_);
  }

  Options& Values() override { return values_; }

  fb::Statement Run(const Query& query) override {
    const StatementText text = query.Text(values_);
    // connection_ and call_ exist only after Connect, so a part that runs a statement needs the
    // Connection step earlier in the method's order.
    if (query.dumpFile && connection_->GuardarSQL) {
      DumpStatementText(services_, *query.dumpFile, text, *call_, method_.name);
    }
    // Each run of a counted query overwrites the kept text, so the CountQuery step counts the last
    // one.
    if (query.counted) counted_ = text;
    return call_->Open(text);
  }

  void LogSwallowedFailure(const std::string& text) override {
    services_.log.WriteLogBD(LogLevel::Error, logUser_, connectionId_, logDescription_, text);
  }

 private:
  // False when the call ends here without a failure (no login).
  bool RunStep(FrameStep step) {
    switch (step) {
      case FrameStep::LeadingKeys:
        for (const auto& part : method_.leadingParts) part->Run(*this, answer_);
        return true;
      case FrameStep::SessionCheck: {
        const auto login = session_.Value(kSessionLogin);
        return login && !login->empty();
      }
      case FrameStep::OptionKeys:
        // A method with no keys never parses usDatos. The record callback reads logUser_ and
        // logDescription_ when it fires; in kDefaultSteps SessionValues comes later, so they are
        // still empty and "-".
        ReadOptions(method_.keys, method_.keys.empty() ? Answer() : ParseRequest(usDatos_), values_,
                    [this](const std::string& text) {
                      // with the log values the call has so far, as every record of the keys
                      services_.log.WriteLog(LogLevel::Error, logUser_, logDescription_, text);
                    });
        return true;
      case FrameStep::SessionValues: ReadSessionValues(); return true;
      case FrameStep::Connection: Connect(); return true;
      case FrameStep::Statements:
        if (method_.body) {
          method_.body(*call_);
        } else {
          for (const auto& part : method_.parts) part->Run(*this, answer_);
        }
        return true;
      case FrameStep::SuccessRecord:
        services_.log.WriteLogBD(LogLevel::Information, logUser_, connectionId_, logDescription_,
                                 LogText(method_.successLog, values_));
        return true;
      case FrameStep::CountQuery:
        // With CT 20 the count runs and NI is added; with CT 19, or when no counted query ran, it
        // is not.
        if (counted_ && values_.Integer("CT") > 19) Count(*counted_);
        return true;
    }
    return true;
  }

  void ReadSessionValues() {
    logUser_ = session_.Value(kSessionLogin).value_or("");
    connectionId_ = rtl::StrToInt(session_.Value(kSessionBdId).value_or(""));
    database_ = session_.Value(kSessionDatabase).value_or("");
    logDescription_ = session_.Value(kSessionDescription).value_or("");
  }

  void Connect() {
    connection_ = std::make_unique<TOvistoSessionData>(services_.connection, services_.log,
                                                       services_.minVersion, services_.attachments);
    connection_->SetDatabaseName(database_);
    connection_->Open();
    // The DataCall shares values_, answer_ and the connection, so a Body writes into the same
    // answer and values as the parts would.
    call_.emplace(method_, services_, values_, answer_, *connection_);
    call_->logUser = logUser_;
    call_->connectionId = connectionId_;
    call_->logDescription = logDescription_;
  }

  void Count(const StatementText& paged) {
    fb::Statement statement = call_->Open(CountStatementText(paged));
    std::int64_t count = 0;
    // NUM_ITEMS of the first row; when there is no row, NI is 0.
    if (statement.Fetch()) count = statement.Field("NUM_ITEMS").AsInt64();
    answer_["NI"] = count;
  }

  void Fail(const std::string& message) {
    answer_["ERROR"] = message;
    const std::string text = method_.errorName + " error: " + message;
    if (method_.errorRecord == ErrorRecord::WriteLog) {
      services_.log.WriteLog(LogLevel::Error, logUser_, logDescription_, text);
    } else {
      services_.log.WriteLogBD(LogLevel::Error, logUser_, connectionId_, logDescription_, text);
    }
  }

  const DataMethod& method_;
  const SessionValues& session_;
  std::string_view usDatos_;
  const FrameServices& services_;

  Answer answer_ = Answer::object();
  Options values_;
  std::string logUser_;
  int connectionId_ = 0;
  std::string logDescription_ = "-";
  std::string database_;
  std::optional<StatementText> counted_;  // the last text of the counted query
  // Declared before call_ so the connection outlives the view of it.
  std::unique_ptr<TOvistoSessionData> connection_;
  std::optional<DataCall> call_;
};

}  // namespace

fb::Statement DataCall::Open(const StatementText& text) {
  fb::Statement statement = session_.NewStatement(text.Sql());
  BindParameters(statement, text);
  statement.Execute();
  return statement;
}

ovisto::Answer DataCall::ReadRows(fb::Statement& statement,
                                  const std::vector<AnswerField>& fields) {
  ovisto::Answer rows = ovisto::Answer::array();
  while (statement.Fetch()) rows.push_back(ReadRow(statement, fields, values_));
  return rows;
}

void DataCall::DumpStatement(const StatementText& text, const std::string& fileName) {
  // With saving turned off in the session, nothing is written and no warning is logged.
  if (!session_.GuardarSQL) return;
  DumpStatementText(services_, fileName, text, *this, method_.name);
}

Answer ParseRequest(std::string_view usDatos) {
  // Too deep a request is answered as one that does not parse.
  if (!dsrest::JsonDepthWithin(usDatos)) return Answer(Answer::value_t::discarded);
  // Passing false as the third argument makes a parse error yield a discarded value instead of
  // throwing.
  return Answer::parse(ToAscii(SanitizeParams(usDatos)), nullptr, false);
}

std::string AnswerTimestamp() {
  return rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", rtl::Now(), rtl::ServiceFormatSettings());
}

Answer RunDataMethod(const DataMethod& method, const SessionValues& session,
                     std::string_view usDatos, const FrameServices& services) {
  return FrameCall(method, session, usDatos, services).Run();
}

}  // namespace ovisto
