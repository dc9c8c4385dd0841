#pragma once

// Summary properties of report files, as lines "Title=...", "Subject=...", "Author=...",
// "Comments=...", "KeyWords=..." in this order:
// - CRPEGetSummary: the summary-information property set of a compound document (".rpt"
//   reports, ".xls" workbooks), through libgsf;
// - Office_GetSummary: the core-properties part "docProps/core.xml" of an Office Open XML
//   package (".xlsx", ".xlsm"), through libzip, read up to kMaxCorePartSize bytes.
// Failures raise ESummaryError naming the file. Free functions, any thread.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace ovisto::components {

class ESummaryError : public std::runtime_error {
 public:
  explicit ESummaryError(const std::string& message) : std::runtime_error(message) {}
};

// A core-properties part larger than this is refused.
inline constexpr std::int64_t kMaxCorePartSize = 1 << 20;

// The values of a summary-information property set (property identifiers 2 title, 3 subject,
// 4 author, 5 keywords, 6 comments).
struct TFileSummaryInformation {
  QString Title;
  QString Subject;
  QString Author;
  QString KeyWords;
  QString Comments;
};

// The summary-information set of the compound document, or null when it has none. Raises when
// the file cannot be opened as a compound document.
std::unique_ptr<TFileSummaryInformation> CRPEGetSummaryInfo(const QString& fileName);

// The five lines of the compound document's summary; `list` stays untouched when the file
// cannot be opened, and is left empty when the file has no summary.
void CRPEGetSummary(const QString& fileName, QStringList& list);

// The five lines from "docProps/core.xml", found by plain text search without regard to case:
// the text before the first closing tag, after the first opening tag without attributes;
// entities are not decoded and blanks are kept. `list` is cleared first.
void Office_GetSummary(const QString& fileName, QStringList& list);

// The value of "name=value" in the list (name compared without regard to case); empty when
// absent.
QString SummaryValue(const QStringList& list, const QString& name);

}  // namespace ovisto::components
