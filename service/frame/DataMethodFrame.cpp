#include "service/frame/DataMethodFrame.h"

#include <exception>
#include <memory>
#include <optional>

#include "platform/dsrest/JsonDepth.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IntConvert.h"
#include "service/frame/SanitizeParams.h"
#include "service/frame/SqlDump.h"

namespace ovisto {
namespace {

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

// The frame's steps of one call, in order. Lives for one call on one thread.
class FrameCall {
 public:
  FrameCall(const DataMethod& method, const SessionValues& session, std::string_view usDatos,
            const FrameServices& services)
      : method_(method), session_(session), usDatos_(usDatos), services_(services) {}

  Answer Run() {
    answer_["TIMEST"] = AnswerTimestamp();
    if (method_.beforeSessionCheck) method_.beforeSessionCheck(answer_);
    try {
      const auto login = session_.Value(kSessionLogin);
      if (!login || login->empty()) return std::move(answer_);
      RunSteps();
    } catch (const std::exception& error) {
      Fail(error.what());
    } catch (...) {
      Fail("Error desconocido");
    }
    call_.reset();
    connection_.reset();
    return std::move(answer_);
  }

 private:
  void RunSteps() {
    const Answer request = method_.keys.empty() ? Answer() : ParseRequest(usDatos_);
    if (!method_.keysAfterSession) options_ = ReadOptions(method_.keys, request);
    ReadSessionValues();
    if (method_.keysAfterSession) options_ = ReadOptions(method_.keys, request);

    connection_ = std::make_unique<TOvistoSessionData>(services_.connection, services_.log,
                                                       services_.minVersion);
    connection_->SetDatabaseName(database_);
    connection_->Open();
    call_.emplace(method_, services_, options_, answer_, *connection_);
    call_->logUser = logUser_;
    call_->connectionId = connectionId_;
    call_->logDescription = logDescription_;

    if (method_.body) {
      method_.body(*call_);
      WriteSuccessRecord();
      return;
    }
    const auto text = BuildStatementText(method_.lines, options_,
                                         method_.paged ? PagingLine(options_) : std::nullopt);
    call_->DumpStatement(text);
    auto& statement = call_->Open(text);
    answer_["DATA"] = call_->ReadRows(statement, method_.rows);
    if (method_.afterRows) method_.afterRows(*call_);

    const bool counts = method_.counted && options_.Integer("CT") > 19;
    if (counts && method_.countBeforeSuccessLog) Count(text);
    WriteSuccessRecord();
    if (counts && !method_.countBeforeSuccessLog) Count(text);
  }

  void ReadSessionValues() {
    logUser_ = session_.Value(kSessionLogin).value_or("");
    connectionId_ = rtl::StrToInt(session_.Value(kSessionBdId).value_or(""));
    database_ = session_.Value(kSessionDatabase).value_or("");
    logDescription_ = session_.Value(kSessionDescription).value_or("");
  }

  void Count(const StatementText& paged) {
    auto& statement = call_->Open(CountStatementText(paged));
    std::int64_t count = 0;
    if (statement.Fetch()) count = statement.Field("NUM_ITEMS").AsInt64();
    statement.Close();
    answer_["NI"] = count;
  }

  void WriteSuccessRecord() {
    services_.log.WriteLogBD(LogLevel::Information, logUser_, connectionId_, logDescription_,
                             LogText(method_.successLog, options_));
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
  Options options_;
  std::string logUser_;
  int connectionId_ = 0;
  std::string logDescription_ = "-";
  std::string database_;
  // Declared before call_ so the connection outlives the view of it.
  std::unique_ptr<TOvistoSessionData> connection_;
  std::optional<DataCall> call_;
};

}  // namespace

fb::Statement& DataCall::Open(const StatementText& text) {
  auto& statement = session_.PrepareQuery(text.Sql());
  BindParameters(statement, text);
  statement.Execute();
  return statement;
}

ovisto::Answer DataCall::ReadRows(fb::Statement& statement,
                                  const std::vector<AnswerField>& fields) {
  ovisto::Answer rows = ovisto::Answer::array();
  while (statement.Fetch()) rows.push_back(ReadRow(statement, fields));
  return rows;
}

void DataCall::DumpStatement(const StatementText& text) {
  if (!method_.dumpFile || !session_.GuardarSQL) return;
  try {
    WriteSqlDump(services_.dumpFolder, *method_.dumpFile, text.lines);
  } catch (const std::exception& error) {
    services_.log.WriteLogBD(LogLevel::Warning, logUser, connectionId, logDescription,
                             method_.name + " no ha podido guardar su SQL: " + error.what());
  }
}

Answer ParseRequest(std::string_view usDatos) {
  // Too deep a request is answered as one that does not parse.
  if (!dsrest::JsonDepthWithin(usDatos)) return Answer(Answer::value_t::discarded);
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
