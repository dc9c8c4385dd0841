/*
 * Exercises TReportCatalog, which scans a reports folder for .rpt compound files and .xlsx
 * workbooks and groups them by their summary subject into a grid of category buttons. Each
 * category has a sub-grid of report buttons. categorias.xml in the reports folder supplies each
 * category's caption, order, colour and picture, and an optional custom folder replaces standard
 * reports of the same name. The fixture places the caption label, category panel, report panel and
 * status label in a visible form. It also swaps the message, shell-open and report-click hooks for
 * recorders, so each test can check the grid, labels and hooks after GetReports, a search change
 * or a click.
 */
#include <QCoreApplication>
#include <QDir>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "components/ReportCatalog.h"
#include "components/SharedServices.h"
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

std::string Name(const QString& path) {
  return QFileInfo(path).fileName().toStdString();
}

// Categories as "key: file, file".
std::vector<std::string> Listing(const TReportCatalog& catalog) {
  std::vector<std::string> lines;
  for (const auto& [key, paths] : catalog.Categories()) {
    std::string line = key.toStdString() + ":";
    for (const QString& path : paths) line.append(" ").append(Name(path));
    lines.push_back(line);
  }
  return lines;
}

void WriteCategories(const std::filesystem::path& folder, const std::string& categories) {
  std::ofstream(folder / "categorias.xml") << "<RptCategories>" << categories << "</RptCategories>";
}

std::string Category(const std::string& id, const std::string& description, int order,
                     const std::string& icon = "", const std::string& color = "") {
  // Values are pasted in as they are, so a test can write any text into a field, including paths
  // and unknown colour names.
  return "<Category><ID>" + id + "</ID><Description>" + description + "</Description><Order>" +
         std::to_string(order) + "</Order><Icon>" + icon + "</Icon><Color>" + color +
         "</Color></Category>";
}

class ReportCatalogTest : public ::testing::Test {
 protected:
  // The form is shown and its layout activated before any build, so the panels already have their
  // real sizes when the catalogue places buttons in a 2 by 3 grid.
  ReportCatalogTest() {
    auto* layout = new QVBoxLayout(&form_);
    caption_ = new QLabel(&form_);
    categories_ = new QWidget(&form_);
    reports_ = new QWidget(&form_);
    status_ = new QLabel("estado anterior", &form_);
    categories_->setFixedHeight(90);
    layout->addWidget(caption_);
    layout->addWidget(categories_);
    layout->addWidget(reports_, 1);
    layout->addWidget(status_);
    form_.resize(720, 480);
    form_.show();
    form_.layout()->activate();
    catalog_.CaptionLabel = caption_;
    catalog_.OwnerPanelCategories = categories_;
    catalog_.OwnerPanelReports = reports_;
    catalog_.StatusPanel = status_;
    catalog_.SetReportsRows(2);
    catalog_.SetReportsCols(3);
    catalog_.ShowMessage = [this](QMessageBox::Icon, const QString&, const QString& text) {
      messages_.push_back(text.toStdString());
    };
    catalog_.ShellOpen = [this](const QString& path) { opened_.push_back(Name(path)); };
    catalog_.OnReportClick = [this](QObject*, const QString& path) {
      clicked_.push_back(path.toStdString());
    };
    std::filesystem::create_directory(reportsDir());
    std::filesystem::create_directory(customDir());
    // _SetReportPath throws when categorias.xml is missing, so every test starts with an empty
    // one.
    WriteCategories(reportsDir(), "");
  }
  // Clearing the grid deletes its buttons later, so deferred deletes are flushed here while the
  // panels that parent those buttons still exist.
  ~ReportCatalogTest() override {
    catalog_.CategoryGrid().Clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::filesystem::path reportsDir() const { return root_.Path() / "informes"; }
  std::filesystem::path customDir() const { return root_.Path() / "personalizados"; }
  void Open() {
    // The path is set before GetReports, because setting it also loads that folder's categories.
    catalog_._SetReportPath(Q(reportsDir().string()));
    catalog_.GetReports();
  }
  TTouchBtn* ReportButton(int category, int report) {
    return catalog_.CategoryGrid().GetItem(category)->SubGrid->GetItem(report);
  }
  void ClickCategory(int index) { catalog_.CategoryGrid().GetItem(index)->Button->click(); }
  // Opening the popup on a report makes that report the target of the popup actions. The popup is
  // hidden straight away, and the target remains for later triggers.
  void PopupOn(TTouchBtn* report) {
    catalog_.PopupFor(report->Button, QPoint(10, 10));
    catalog_.Popup().hide();
  }

  ovisto::testing::TempFolder root_;
  QWidget form_;
  QLabel* caption_;
  QWidget* categories_;
  QWidget* reports_;
  QLabel* status_;
  TReportCatalog catalog_;
  std::vector<std::string> messages_;
  std::vector<std::string> opened_;
  std::vector<std::string> clicked_;
};

TEST_F(ReportCatalogTest, GroupsReportsBySubjectWithoutRegardToCase) {
  // "Ventas" and "ventas" share one category under the first spelling. A report with no summary
  // gets an empty key and comes last. The .txt file is not counted.
  WriteCompoundFile(reportsDir() / "a.rpt", Summary{"Ventas por día", "Ventas", "", "", ""});
  WriteWorkbook(reportsDir() / "b.xlsx", CoreXml({"Libro", "ventas", "", "", ""}));
  WriteCompoundFile(reportsDir() / "c.rpt", std::nullopt);
  std::ofstream(reportsDir() / "notas.txt") << "no es un informe";
  Open();
  EXPECT_EQ(Listing(catalog_), (std::vector<std::string>{"Ventas: a.rpt b.xlsx", ": c.rpt"}));
  EXPECT_EQ(catalog_.CategoryGrid().GetItem(1)->Caption, "SIN CATEGORÍA");
  EXPECT_EQ(caption_->text(), "INFORMES DISPONIBLES: 3");
  EXPECT_EQ(status_->text(), "Mostrando 2 informe(s) de la categoría 'Ventas'");
  // The caption is the report's title followed by "\n\r\n\r". A report without a summary is
  // captioned by its file name instead.
  EXPECT_EQ(ReportButton(0, 0)->Caption, "Ventas por día\n\r\n\r");
  EXPECT_EQ(ReportButton(1, 0)->Caption, "c.rpt");

  // Clicking a category shows its reports in the report panel and hides those of the other
  // category.
  ClickCategory(1);
  EXPECT_EQ(status_->text(), "Mostrando 1 informe(s) de la categoría 'SIN CATEGORÍA'");
  EXPECT_TRUE(ReportButton(1, 0)->Button->isVisibleTo(reports_));
  EXPECT_FALSE(ReportButton(0, 0)->Button->isVisibleTo(reports_));
}

TEST_F(ReportCatalogTest, CategoriesFileGivesCaptionOrderColourAndBarePictureNames) {
  // Icon names are looked up under CommonAppDataFolder()/Informes, so a real image is saved there.
  const QString pictures = QString::fromStdString(CommonAppDataFolder()) + "/Informes";
  QDir().mkpath(pictures);
  QImage picture(32, 32, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(pictures + "/caja.jpg"));
  WriteCategories(reportsDir(),
                  Category("Ventas", "Ventas del día", 2, "", "$00FF00") +
                      Category("Caja", "Caja y bancos", 1, "caja.jpg", "clSkyBlue") +
                      Category("Fuera", "Fuera", 3, "../../etc/passwd", "ningún color") +
                      Category("Ventas", "Duplicada", 0));
  // "Ventas " keeps its trailing space as a key and matches no category entry. Its button caption
  // shows as "Ventas".
  for (const char* subject : {"Ventas", "Caja", "Fuera", "Ventas "}) {
    WriteCompoundFile(reportsDir() / (std::string(subject) + "x.rpt"),
                      Summary{"", subject, "", "", ""});
  }
  Open();
  TSetTouchBtn& grid = catalog_.CategoryGrid();
  std::vector<std::string> captions;
  for (int i = 0; i < grid.Count(); ++i) captions.push_back(grid.GetItem(i)->Caption.toStdString());
  // Ordered by Order (a key without a category counts 0); the first "Ventas" entry wins.
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Ventas", "Caja y bancos", "Ventas del día", "Fuera"}));
  EXPECT_EQ(grid.GetItem(1)->PictureFile, pictures + "/caja.jpg");
  EXPECT_FALSE(grid.GetItem(1)->Button->Glyph().isNull());
  // clSkyBlue is resolved through a colour-name table. "$00FF00" is read as hex, and an unknown
  // name falls back to CategoriesDefBtnColor.
  EXPECT_EQ(grid.GetItem(1)->Color, QColor(0xA6, 0xCA, 0xF0));
  EXPECT_EQ(grid.GetItem(2)->PictureFile, "");  // no icon
  EXPECT_EQ(grid.GetItem(2)->Color, QColor(0, 0xFF, 0));
  // An icon value containing directory parts is not joined to the pictures folder, so the category
  // gets no picture.
  EXPECT_EQ(grid.GetItem(3)->PictureFile, "");  // a path is no picture name
  EXPECT_EQ(grid.GetItem(3)->Color, catalog_.CategoriesDefBtnColor);
  EXPECT_EQ(grid.GetItem(0)->Color, catalog_.CategoriesDefBtnColor);  // "Ventas " matches nothing
  // Duplicate entries and bad colours or icons produce no message through ShowMessage.
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ReportCatalogTest, CustomisedCopiesReplaceStandardReports) {
  WriteCompoundFile(reportsDir() / "a.rpt", Summary{"Estándar", "Ventas", "", "", ""});
  WriteCompoundFile(reportsDir() / "b.rpt", Summary{"Otro", "Ventas", "", "", ""});
  // The custom copy has the same file name as a.rpt, so it takes that report's place. The button's
  // Id holds the custom path.
  WriteCompoundFile(customDir() / "a.rpt", Summary{"Propio", "Ventas", "", "", "it's mine"});
  catalog_._SetCustomReportPath(Q(customDir().string()));
  Open();
  TTouchBtn* custom = ReportButton(0, 0);
  // The fifth summary field is quoted with doubled apostrophes after the title. " (*)" is appended
  // on the custom report.
  EXPECT_EQ(custom->Caption, "Propio\n\r\n\r'it''s mine' (*)");
  EXPECT_EQ(custom->Id.toStdString(), (customDir() / "a.rpt").string());

  QAction* openSource = catalog_.Action("acOpenSourceReport");
  PopupOn(custom);
  // acOpenSourceReport is enabled only while the popup's report is a custom copy. Triggering it
  // passes the standard file's path to OnReportClick.
  EXPECT_TRUE(openSource->isEnabled());
  openSource->trigger();
  EXPECT_EQ(clicked_, (std::vector<std::string>{(reportsDir() / "a.rpt").string()}));
  PopupOn(ReportButton(0, 1));
  EXPECT_FALSE(openSource->isEnabled());
}

TEST_F(ReportCatalogTest, NoCustomFolderMeansNoLookupInTheCurrentFolder) {
  WriteCompoundFile(reportsDir() / "a.rpt", Summary{"Estándar", "Ventas", "", "", ""});
  WriteCompoundFile(root_.Path() / "a.rpt", Summary{"Intruso", "Otros", "", "", ""});
  const auto previous = std::filesystem::current_path();
  // With no custom folder set, a same-named file in the current directory must not be picked up.
  // The directory is restored before the checks.
  std::filesystem::current_path(root_.Path());
  Open();
  std::filesystem::current_path(previous);
  EXPECT_EQ(Listing(catalog_), (std::vector<std::string>{"Ventas: a.rpt"}));
}

TEST_F(ReportCatalogTest, AnUnreadableReportIsMarkedAndTheOthersStay) {
  WriteCompoundFile(reportsDir() / "a.rpt", Summary{"Bueno", "Ventas", "", "", ""});
  // A file that cannot be read as a report stays in the catalogue, under the empty key. It is
  // captioned "***" followed by its full path.
  std::ofstream(reportsDir() / "roto.rpt") << "no es un informe";
  WriteWorkbook(reportsDir() / "MAYUS.XLSX", CoreXml({"Libro grande", "Ventas", "", "", ""}));
  Open();
  EXPECT_EQ(Listing(catalog_),
            (std::vector<std::string>{"Ventas: a.rpt MAYUS.XLSX", ": roto.rpt"}));
  EXPECT_EQ(ReportButton(1, 0)->Caption.toStdString(),
            "***\r\n" + (reportsDir() / "roto.rpt").string());
  EXPECT_EQ(ReportButton(0, 1)->Caption, "Libro grande\n\r\n\r");

  // Workbooks go to ShellOpen and .rpt files to OnReportClick. The .XLSX extension is matched
  // regardless of case.
  ReportButton(0, 1)->Button->click();  // a workbook whatever the case of its extension
  ReportButton(0, 0)->Button->click();
  EXPECT_EQ(opened_, (std::vector<std::string>{"MAYUS.XLSX"}));
  EXPECT_EQ(clicked_, (std::vector<std::string>{(reportsDir() / "a.rpt").string()}));
}

TEST_F(ReportCatalogTest, SearchTextFiltersAndOnlyAChangeRebuilds) {
  WriteCompoundFile(reportsDir() / "a.rpt", Summary{"Ventas", "V", "", "", ""});
  WriteCompoundFile(reportsDir() / "b.rpt", Summary{"Caja", "C", "Lucía", "", ""});
  catalog_._SetReportPath(Q(reportsDir().string()));
  // Setting the search text trims it and rebuilds the catalogue. Only b.rpt matches, through its
  // third summary field ("Lucía"), and the case of the first letter differs.
  catalog_._SetSearchCriteria("  lucía ");
  EXPECT_EQ(catalog_.SearchCriteria(), "lucía");
  EXPECT_EQ(Listing(catalog_), (std::vector<std::string>{"C: b.rpt"}));

  WriteCompoundFile(reportsDir() / "c.rpt", Summary{"Más caja", "C", "Lucía", "", ""});
  // An unchanged search text skips the rebuild, so c.rpt, written after the last build, stays
  // unlisted.
  catalog_._SetSearchCriteria("lucía");  // the same text: no rebuild
  EXPECT_EQ(Listing(catalog_), (std::vector<std::string>{"C: b.rpt"}));

  // A search that matches nothing leaves an empty grid and a count of 0.
  catalog_._SetSearchCriteria("nada de esto");
  EXPECT_TRUE(Listing(catalog_).empty());
  EXPECT_EQ(caption_->text(), "INFORMES DISPONIBLES: 0");
  EXPECT_EQ(catalog_.CategoryGrid().Count(), 0);
}

TEST_F(ReportCatalogTest, ReportHandlersNeverRunInsideEachOther) {
  WriteCompoundFile(reportsDir() / "a.rpt", Summary{"A", "Ventas", "", "", ""});
  WriteCompoundFile(reportsDir() / "b.rpt", Summary{"B", "Ventas", "", "", ""});
  catalog_.OnReportClick = nullptr;
  Open();
  // A click with no OnReportClick set does nothing and leaves the catalogue ready for later
  // clicks.
  ReportButton(0, 0)->Button->click();  // no handler: nothing, and later clicks still work

  std::vector<std::string> shown;
  std::vector<bool> busyInside;
  // Busy is true while the handler runs. The nested click and the acOpenReport trigger inside it
  // are ignored, which is why "b.rpt" appears only once, from the trigger after the popup.
  catalog_.OnReportClick = [&](QObject*, const QString& path) {
    shown.push_back(Name(path));
    busyInside.push_back(catalog_.Busy());
    ReportButton(0, 1)->Button->click();  // a second click while the first is being handled
    catalog_.Action("acOpenReport")->trigger();
    // Only the first call throws, so the later trigger on b.rpt runs to completion.
    if (shown.size() == 1) throw std::runtime_error("falla el visor");
  };
  // The handler's failure leaves the catalogue (called directly: exceptions do not cross Qt).
  EXPECT_THROW(catalog_.FReportClick(ReportButton(0, 0)->Button), std::runtime_error);
  // Busy is cleared even though the handler threw, so the next report action still runs.
  EXPECT_FALSE(catalog_.Busy());
  PopupOn(ReportButton(0, 1));
  catalog_.Action("acOpenReport")->trigger();
  EXPECT_EQ(shown, (std::vector<std::string>{"a.rpt", "b.rpt"}));
  EXPECT_EQ(busyInside, (std::vector<bool>{true, true}));

  std::vector<std::string> edited;
  catalog_.OnReportEdit = [&](QObject*, const QString& path) { edited.push_back(Name(path)); };
  // acEditReport acts on the report the last popup targeted, b.rpt.
  catalog_.Action("acEditReport")->trigger();
  EXPECT_EQ(edited, (std::vector<std::string>{"b.rpt"}));
}

TEST_F(ReportCatalogTest, RefreshFromAReportClickRebuildsSafely) {
  WriteCompoundFile(reportsDir() / "a.rpt", Summary{"A", "Ventas", "", "", ""});
  Open();
  catalog_.OnReportClick = [&](QObject*, const QString&) {
    // The refresh rebuilds the grid while the clicked button's handler is still running. The old
    // buttons go only when deferred deletes are flushed below.
    catalog_.Action("acRefresh")->trigger();
  };
  ReportButton(0, 0)->Button->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Listing(catalog_), (std::vector<std::string>{"Ventas: a.rpt"}));
  // acRefresh also carries F5 as its shortcut.
  EXPECT_EQ(catalog_.Action("acRefresh")->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(ReportCatalogTest, EachCatalogueKeepsItsOwnCategories) {
  const auto otherDir = root_.Path() / "otros";
  std::filesystem::create_directory(otherDir);
  WriteCategories(reportsDir(), Category("V", "Primero", 1));
  WriteCategories(otherDir, Category("V", "Segundo", 1));
  TReportCatalog other;
  catalog_._SetReportPath(Q(reportsDir().string()));
  other._SetReportPath(Q(otherDir.string()));
  // FindCategory works without GetReports because _SetReportPath has already loaded that folder's
  // categorias.xml. Each catalogue keeps its own file's entries.
  EXPECT_EQ(catalog_.FindCategory("V")->Get_Description(), "Primero");
  EXPECT_EQ(other.FindCategory("V")->Get_Description(), "Segundo");
}

TEST_F(ReportCatalogTest, FoldersMustExist) {
  const struct {
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {[&] { catalog_._SetReportPath(Q(root_ / "falta")); },
       "Directorio " + (root_ / "falta") + " no existente"},
      {[&] { catalog_._SetCustomReportPath(Q(root_ / "falta")); },
       "Directorio " + (root_ / "falta") + " no existente"},
      {[&] { catalog_._SetReportPath(Q(root_.Path().string())); },
       "Fichero de categorías " + root_.Path().string() + "/categorias.xml no existente"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  // The third case gets past the folder check and stores the path with a trailing slash before the
  // missing categorias.xml throws. The failed custom path leaves the custom path empty.
  EXPECT_EQ(catalog_.ReportPath().toStdString(), root_.Path().string() + "/");
  EXPECT_EQ(catalog_.CustomReportPath(), "");
}

TEST_F(ReportCatalogTest, ScreenshotOfTheCatalogue) {
  WriteCategories(reportsDir(), Category("Ventas", "Ventas", 1, "", "clSkyBlue") +
                                    Category("Caja", "Caja", 2, "", "clMoneyGreen") +
                                    Category("Stock", "Existencias", 3, "", "clCream"));
  const char* reports[][3] = {{"ventas-dia", "Ventas del día", "Ventas"},
                              {"ventas-mes", "Ventas por mes", "Ventas"},
                              {"ventas-familia", "Ventas por familia", "Ventas"},
                              {"arqueo", "Arqueo de caja", "Caja"},
                              {"minimos", "Artículos bajo mínimo", "Stock"}};
  // Builds five .rpt reports in three categories, plus one workbook, for a realistic picture.
  // ReportCount counts all six.
  for (const auto& report : reports) {
    WriteCompoundFile(reportsDir() / (std::string(report[0]) + ".rpt"),
                      Summary{report[1], report[2], "", "", "Por tienda"});
  }
  WriteWorkbook(reportsDir() / "resumen.xlsx", CoreXml({"Resumen anual", "Ventas", "", "", ""}));
  catalog_.ReportBtnColor = QColor(0xFF, 0xF4, 0xD6);
  Open();
  // Saves a capture of the whole form into OVISTO_SCREENSHOT_DIR, creating the folder if needed.
  QDir().mkpath(OVISTO_SCREENSHOT_DIR);
  const QString file = QString(OVISTO_SCREENSHOT_DIR) + "/report_catalog.png";
  ASSERT_TRUE(form_.grab().save(file));
  EXPECT_EQ(catalog_.ReportCount(), 6);
}

}  // namespace
}  // namespace ovisto::components
