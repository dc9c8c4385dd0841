/*
 * Checks the two summary readers: CRPEGetSummary for compound report files and Office_GetSummary
 * for ZIP packages. Input files are built into a temporary folder with the ReportFiles helpers.
 * Each reader then fills a QStringList with Name=value lines, five in a fixed order when metadata
 * exists. A compound file without a summary stream gives an empty list. Unreadable input raises
 * ESummaryError: CRPEGetSummary then leaves the list untouched, while Office_GetSummary empties
 * it.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "components/ReportSummary.h"
#include "tests/components/ReportFiles.h"
#include "tests/support/TempFolder.h"

namespace ovisto::components {
namespace {

using testing::CoreXml;
using testing::Summary;
using testing::WriteCompoundFile;
using testing::WriteWorkbook;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

TEST(CRPEGetSummary, ReadsTheFiveValuesOfTheSummaryInformation) {
  ovisto::testing::TempFolder folder;
  const std::string report = folder / "ventas.rpt";
  WriteCompoundFile(report,
                    Summary{"Ventas mensuales", "Ventas", "Ana Peña", "mes, caja", "Por tienda"});
  QStringList list{"old"};
  // The list starts with a stale entry, which shows that the reader replaces the contents instead
  // of appending.
  CRPEGetSummary(Q(report), list);
  // The order is Title, Subject, Author, Comments, KeyWords, so comments come before keywords even
  // though the summary holds them the other way round.
  EXPECT_EQ(list, QStringList({"Title=Ventas mensuales", "Subject=Ventas", "Author=Ana Peña",
                               "Comments=Por tienda", "KeyWords=mes, caja"}));
  // The name lookup ignores case: "subject" finds the Subject= line.
  EXPECT_EQ(SummaryValue(list, "subject"), "Ventas");
  ASSERT_NE(CRPEGetSummaryInfo(Q(report)), nullptr);

  const std::string bare = folder / "bare.rpt";
  WriteCompoundFile(bare, std::nullopt);
  CRPEGetSummary(Q(bare), list);
  EXPECT_TRUE(list.isEmpty());  // no lines at all, not five empty ones
  // Without a summary stream the info object is null as well.
  EXPECT_EQ(CRPEGetSummaryInfo(Q(bare)), nullptr);

  const std::string text = folder / "text.rpt";
  std::ofstream(text) << "no es un documento compuesto";
  list = QStringList{"kept"};
  // Plain text and a missing path both raise, and the list keeps the entry it had before the call.
  EXPECT_THROW(CRPEGetSummary(Q(text), list), ESummaryError);
  EXPECT_THROW(CRPEGetSummary(Q(folder / "missing.rpt"), list), ESummaryError);
  EXPECT_EQ(list, QStringList{"kept"});
}

// Each case writes a core part and checks the title and subject found by plain text search between
// tags. Tag case is ignored, entities and blanks stay raw, and a missing closing tag takes the
// rest of the part. A tag carrying an attribute does not match.
TEST(Office_GetSummary, FindsValuesByPlainTextSearch) {
  const struct {
    const char* name;
    std::string core;
    QString title;
    QString subject;
  } cases[] = {
      {"plain", CoreXml({"Ventas mensuales", "Ventas", "", "", ""}), "Ventas mensuales", "Ventas"},
      {"upper-case tags", "<DC:TITLE>Ventas mensuales</DC:TITLE><DC:Subject>V</DC:Subject>",
       "Ventas mensuales", "V"},
      {"empty tag", "<dc:title/><dc:subject>V</dc:subject>", "", "V"},
      {"entity kept", "<dc:title>Caja &amp; banco</dc:title>", "Caja &amp; banco", ""},
      {"blanks kept", "<dc:title>  Caja </dc:title>", "  Caja ", ""},
      {"no closing tag", "<dc:title>T</dc:title><dc:subject>resto <x/>", "T", "resto <x/>"},
      {"attribute on the tag", "<dc:title xml:lang=\"es\">T</dc:title>", "", ""},
      {"UTF-8", "<dc:title>Año añadido</dc:title>", "Año añadido", ""},
  };
  ovisto::testing::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same path every iteration, since WriteWorkbook truncates the package.
    const std::string book = folder / "libro.xlsx";
    WriteWorkbook(book, c.core);
    QStringList list;
    Office_GetSummary(Q(book), list);
    // Five lines are produced even when tags are absent, with empty values after the equals sign.
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[0], "Title=" + c.title);
    EXPECT_EQ(list[1], "Subject=" + c.subject);
    EXPECT_TRUE(list[2].startsWith("Author=") && list[3].startsWith("Comments=") &&
                list[4].startsWith("KeyWords="));
  }
}

// A package without core.xml, a core part over kMaxCorePartSize, non-ZIP text and a missing file
// are all refused.
TEST(Office_GetSummary, RefusesWhatItCannotRead) {
  ovisto::testing::TempFolder folder;
  const std::string noCore = folder / "sin-core.xlsx";
  WriteWorkbook(noCore, std::nullopt);
  const std::string huge = folder / "enorme.xlsx";
  // The tags add to the kMaxCorePartSize bytes of content, so the part is just over the limit.
  WriteWorkbook(huge, "<dc:title>" + std::string(kMaxCorePartSize, 'x') + "</dc:title>");
  const std::string notZip = folder / "texto.xlsx";
  std::ofstream(notZip) << "no es un zip";
  for (const std::string& file : {noCore, huge, notZip, folder / "falta.xlsx"}) {
    SCOPED_TRACE(file);
    QStringList list{"old"};
    EXPECT_THROW(Office_GetSummary(Q(file), list), ESummaryError);
    // Unlike CRPEGetSummary, a refusal here empties the stale list.
    EXPECT_TRUE(list.isEmpty());
  }
}

}  // namespace
}  // namespace ovisto::components
