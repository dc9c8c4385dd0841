#pragma once

// TReportCatalog turns a folder of report files (".rpt" reports, ".xls", ".xlsm" and ".xlsx"
// workbooks) into two touch-button grids: the categories, on OwnerPanelCategories, and for
// the selected category its reports, on OwnerPanelReports. Each file names its category in
// its "Subject" summary property; the categories file of the report folder gives each
// category its caption, order, picture (a bare file name in "<common data>/Informes") and
// colour. A file of the same name in CustomReportPath replaces the standard one and is marked
// " (*)". A search text filters the reports.
//
// Clicking a report hands its path to OnReportClick, or opens a workbook with the desktop's
// program for it; each report button's popup menu offers "Editar Informe", "Abrir Informe"
// and "Abrir Informe Original"; F5 ("Recargar") rebuilds. The report handlers share a busy
// flag, so none runs inside another.
//
// Every catalogue uses its own categories document. GUI thread only; a rebuild runs no event
// loop and a rebuild asked for during one is ignored.

#include <QAction>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "components/ReportCategories.h"
#include "components/TouchButtonGrid.h"

namespace ovisto::components {

class TReportCatalog : public QObject {
 public:
  using TOnSelectReport = std::function<void(QObject* sender, const QString& reportName)>;

  explicit TReportCatalog(QObject* owner = nullptr);
  ~TReportCatalog() override;

  // Grid sizes; 0 is stored as 1.
  std::uint16_t CategoriesCols() const { return categoriesCols_; }
  void SetCategoriesCols(std::uint16_t value) {
    categoriesCols_ = std::max<std::uint16_t>(value, 1);
  }
  std::uint16_t CategoriesRows() const { return categoriesRows_; }
  void SetCategoriesRows(std::uint16_t value) {
    categoriesRows_ = std::max<std::uint16_t>(value, 1);
  }
  std::uint16_t ReportsCols() const { return reportsCols_; }
  void SetReportsCols(std::uint16_t value) { reportsCols_ = std::max<std::uint16_t>(value, 1); }
  std::uint16_t ReportsRows() const { return reportsRows_; }
  void SetReportsRows(std::uint16_t value) { reportsRows_ = std::max<std::uint16_t>(value, 1); }

  QString CategoriesFileName = "categorias.xml";
  QString Caption = "INFORMES DISPONIBLES:";
  QPointer<QLabel> CaptionLabel;
  QPointer<QWidget> OwnerPanelCategories;
  QPointer<QWidget> OwnerPanelReports;
  QColor ReportBtnColor = kBtnFaceColor;
  QColor CategoriesDefBtnColor = kBtnFaceColor;
  const QFont& CategoryBtnFont() const { return categoryBtnFont_; }
  void SetCategoryBtnFont(const QFont& font) { categoryBtnFont_ = font; }
  const QFont& ReportBtnFont() const { return reportBtnFont_; }
  void SetReportBtnFont(const QFont& font) { reportBtnFont_ = font; }
  const TImageList* Iconos16 = nullptr;  // given to workbook buttons; not owned
  TOnSelectReport OnReportClick;
  TOnSelectReport OnReportEdit;

  bool SearchSubfolders = false;
  QPointer<QObject> EventSender;  // Sender of OnReportClick and OnReportEdit
  QPointer<QLabel> StatusPanel;   // shows the count of the selected category
  // How a workbook is opened (default: the desktop's program for the file).
  std::function<void(const QString& path)> ShellOpen;
  // Picture problems of the buttons (default: a message box from the event loop).
  TMessageSink ShowMessage = DefaultMessageSink();

  // Folders are stored with a trailing '/'. _SetReportPath also loads the categories file;
  // a missing folder or file raises std::runtime_error ("Directorio <f> no existente",
  // "Fichero de categorías <f> no existente"). Neither rebuilds the grids.
  const QString& ReportPath() const { return reportPath_; }
  void _SetReportPath(const QString& folder);
  const QString& CustomReportPath() const { return customReportPath_; }
  void _SetCustomReportPath(const QString& folder);
  // Stored trimmed; a change rebuilds.
  const QString& SearchCriteria() const { return searchCriteria_; }
  void _SetSearchCriteria(const QString& text);

  // Rebuilds both grids from the folders. A report whose summary cannot be read is still
  // listed (with no category) and its button shows "***" and its path. Raises when the report
  // folder or a panel is missing, or when the categories file holds an Order that is no
  // integer; the grids are then empty.
  void GetReports();

  bool _ReportFitsCriteria(const QStringList& summary) const;
  // The report's path without its last four characters, followed by ".png", ".ico", ".jpg" or
  // ".bmp": the first that exists, else empty.
  static QString _GetReportIcon(const QString& file);
  std::shared_ptr<IXMLCategoryType> FindCategory(const QString& key) const;
  int CompareCategoryOrder(const QString& first, const QString& second) const;

  int ReportCount() const { return reportCount_; }
  // The categories in their order, each with the paths of its reports.
  const std::vector<std::pair<QString, QStringList>>& Categories() const { return categories_; }
  TSetTouchBtn& CategoryGrid() { return *categoryGrid_; }
  QMenu& Popup() { return *popup_; }
  QAction* Action(const QString& name) const;
  bool Busy() const { return busy_; }

  void FBtnCategClick(QObject* sender);
  void FReportClick(QObject* sender);
  void FEditReportExecute(QAction* sender);
  void FOpenReportExecute(QAction* sender);
  void FOpenSourceReportExecute(QAction* sender);
  void FOpenSourceReportUpdate(QAction* sender);
  void FRefreshExecute(QAction* sender);
  void FClearReportList() { categories_.clear(); }

  // The report button the popup menu was opened on (what the actions work on).
  TBitBtnWithColor* PopupButton() const { return popupButton_; }
  void PopupFor(TBitBtnWithColor* button, const QPoint& globalPosition);

 private:
  void FBuildActions();
  void RebuildCategories(const QStringList& files);
  void AddCategoryButton(const QString& key, const QStringList& paths);
  void AddReportButton(TSetTouchBtn& grid, const QString& path);
  // Runs a report handler under the busy flag; nothing when the flag is set.
  void WhileBusy(const std::function<void()>& handler);
  void OpenReport(const QString& path, const TOnSelectReport& event);
  // The report under the popup menu to `handler` (a workbook to ShellOpen), when the sender is
  // the named action (any sender for a null name); its standard version when asked.
  void PopupReportAction(QAction* sender, const char* actionName, const TOnSelectReport& handler,
                         bool standardVersion);
  bool IsCustomised(const QString& path) const;

  std::uint16_t categoriesCols_ = 5;
  std::uint16_t categoriesRows_ = 1;
  std::uint16_t reportsCols_ = 5;
  std::uint16_t reportsRows_ = 8;
  std::unique_ptr<TSetTouchBtn> categoryGrid_;
  std::vector<std::pair<QString, QStringList>> categories_;
  QString reportPath_;
  QString customReportPath_;
  int reportCount_ = 0;
  std::vector<QAction*> actions_;  // children of the catalogue
  std::unique_ptr<QMenu> popup_;
  QPointer<TBitBtnWithColor> popupButton_;
  QFont categoryBtnFont_;
  QFont reportBtnFont_;
  std::shared_ptr<IXMLRptCategoriesType> categoriesDocument_;
  bool busy_ = false;
  bool rebuilding_ = false;
  QString searchCriteria_;
};

}  // namespace ovisto::components
