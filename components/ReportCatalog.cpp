/*
 * Builds a two-level touch catalogue of report files and routes clicks and popup actions to
 * callbacks. GetReports lists the report folder and sorts it by kind, then path. RebuildCategories
 * then groups the files by their Subject, orders the groups by the categories document that
 * _SetReportPath loaded, and adds one category button per group with a sub-grid of report buttons.
 * Report clicks and popup actions go through WhileBusy and OpenReport, and the popup actions work
 * on popupButton_, which PopupFor records before showing the menu. A rebuild clears categories_
 * and the grid first, so a failure leaves both empty.
 */
#include "components/ReportCatalog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

#include "components/ColorText.h"
#include "components/ReportSummary.h"
#include "components/SharedServices.h"

namespace ovisto::components {

namespace {

// Kinds of report files, in the order they are grouped.
const QStringList kReportKinds = {"rpt", "xls", "xlsm", "xlsx"};

QString WithTrailingSlash(const QString& folder) {
  // Stored folders always end in '/', so IsCustomised can compare them by plain string equality.
  return folder.endsWith('/') ? folder : folder + '/';
}

QString Extension(const QString& path) {
  // Lower-cased, so "REPORT.XLSX" counts as a workbook.
  return QFileInfo(path).suffix().toLower();
}

bool IsOpenXmlWorkbook(const QString& path) {
  const QString extension = Extension(path);
  return extension == "xlsx" || extension == "xlsm";
}

bool IsWorkbook(const QString& path) {
  return IsOpenXmlWorkbook(path) || Extension(path) == "xls";
}

// The summary of any report file; an unreadable one reads as empty.
QStringList ReadSummary(const QString& path) {
  QStringList summary;
  // Only .xlsx and .xlsm go to Office_GetSummary; .rpt and .xls both go to CRPEGetSummary.
  if (IsOpenXmlWorkbook(path)) {
    Office_GetSummary(path, summary);
  } else {
    CRPEGetSummary(path, summary);
  }
  return summary;
}

// A picture name from the categories file may only name a file inside the pictures folder.
bool IsBareFileName(const QString& name) {
  // Rejects ".", ".." and any name containing either separator, so "../x.png" or "sub/x.png" gets
  // no picture.
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
         !name.contains('\\');
}

// Runs its function when the scope ends, also when an exception leaves it. GetReports and
// WhileBusy use it to reset their flags.
struct Cleanup {
  std::function<void()> run;
  ~Cleanup() { run(); }
};

}  // namespace

TReportCatalog::TReportCatalog(QObject* owner)
    : QObject(owner),
      categoryGrid_(std::make_unique<TSetTouchBtn>()),
      popup_(std::make_unique<QMenu>()) {
  ShellOpen = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  // popup_ is built in the initialiser list before this call, which adds actions to it.
  FBuildActions();
}

TReportCatalog::~TReportCatalog() {
  categoryGrid_->Clear();
  FClearReportList();
}

void TReportCatalog::FBuildActions() {
  struct ActionSpec {
    const char* name;
    const char* caption;
    void (TReportCatalog::*execute)(QAction*);
    bool inPopup;
  };
  // Only the first three go into the popup menu; acRefresh gets the F5 shortcut below.
  const ActionSpec specs[] = {
      {"acEditReport", "Editar Informe", &TReportCatalog::FEditReportExecute, true},
      {"acOpenReport", "Abrir Informe", &TReportCatalog::FOpenReportExecute, true},
      {"acOpenSourceReport", "Abrir Informe Original", &TReportCatalog::FOpenSourceReportExecute,
       true},
      {"acRefresh", "Recargar", &TReportCatalog::FRefreshExecute, false},
  };
  for (const ActionSpec& spec : specs) {
    // The actions are children of the catalogue. The lambda passes the action itself as sender, so
    // the handlers' name checks match.
    auto* action = new QAction(QString::fromUtf8(spec.caption), this);
    action->setObjectName(spec.name);
    const auto execute = spec.execute;
    connect(action, &QAction::triggered, this,
            [this, action, execute] { (this->*execute)(action); });
    if (spec.inPopup) popup_->addAction(action);
    actions_.push_back(action);
  }
  Action("acRefresh")->setShortcut(QKeySequence(Qt::Key_F5));
  QAction* openSource = Action("acOpenSourceReport");
  // The enabled state of "Abrir Informe Original" is recomputed each time the menu is about to
  // show.
  connect(popup_.get(), &QMenu::aboutToShow, this,
          [this, openSource] { FOpenSourceReportUpdate(openSource); });
}

QAction* TReportCatalog::Action(const QString& name) const {
  // Linear search by object name; an unknown name gives null.
  for (QAction* action : actions_) {
    if (action->objectName() == name) return action;
  }
  return nullptr;
}

void TReportCatalog::_SetReportPath(const QString& folder) {
  if (!QFileInfo(folder).isDir()) {
    throw std::runtime_error(QString("Directorio %1 no existente").arg(folder).toStdString());
  }
  // reportPath_ changes before the categories file is checked. A missing file therefore raises
  // with the new path stored and the previous categories document kept.
  reportPath_ = WithTrailingSlash(folder);
  const QString file = reportPath_ + CategoriesFileName;
  if (!QFileInfo(file).isFile()) {
    throw std::runtime_error(
        QString("Fichero de categorías %1 no existente").arg(file).toStdString());
  }
  categoriesDocument_ = LoadRptCategories(file);
}

void TReportCatalog::_SetCustomReportPath(const QString& folder) {
  if (!QFileInfo(folder).isDir()) {
    throw std::runtime_error(QString("Directorio %1 no existente").arg(folder).toStdString());
  }
  customReportPath_ = WithTrailingSlash(folder);
}

void TReportCatalog::_SetSearchCriteria(const QString& text) {
  const QString trimmed = text.trimmed();
  // Compared after trimming, so "ventas " after "ventas" causes no rebuild.
  if (trimmed == searchCriteria_) return;
  searchCriteria_ = trimmed;
  GetReports();
}

bool TReportCatalog::_ReportFitsCriteria(const QStringList& summary) const {
  // Case-insensitive substring match: criteria "VEN" fits a Title of "Ventas diarias". An empty
  // summary fits only empty criteria.
  const QString criteria = searchCriteria_.toUpper().trimmed();
  if (criteria.isEmpty()) return true;
  for (const char* name : {"Subject", "Title", "Author", "Comments", "KeyWords"}) {
    if (SummaryValue(summary, name).toUpper().contains(criteria)) return true;
  }
  return false;
}

QString TReportCatalog::_GetReportIcon(const QString& file) {
  // Drops the last four characters: "Ventas.rpt" is tried as "Ventas.png", then ".ico", ".jpg" and
  // ".bmp".
  const QString base = file.left(file.size() - 4);
  for (const char* extension : {".png", ".ico", ".jpg", ".bmp"}) {
    if (QFileInfo(base + extension).isFile()) return base + extension;
  }
  return {};
}

std::shared_ptr<IXMLCategoryType> TReportCatalog::FindCategory(const QString& key) const {
  if (!categoriesDocument_) return nullptr;
  // Linear scan with an exact, case-sensitive match on the ID; no document gives null.
  for (int i = 0; i < categoriesDocument_->Count(); ++i) {
    std::shared_ptr<IXMLCategoryType> category = categoriesDocument_->Get_Category(i);
    if (category->Get_ID() == key) return category;
  }
  return nullptr;
}

int TReportCatalog::CompareCategoryOrder(const QString& first, const QString& second) const {
  const auto order = [this](const QString& key) {
    const std::shared_ptr<IXMLCategoryType> category = FindCategory(key);
    // A key with no category counts as Order 0, so it sorts among the categories of Order 0.
    // Example: Order 2 against an unknown key gives 1.
    return category ? category->Get_Order() : 0;
  };
  const std::int32_t a = order(first);
  const std::int32_t b = order(second);
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool TReportCatalog::IsCustomised(const QString& path) const {
  // True only when the file's own folder is exactly the custom folder; an unset custom folder
  // gives false.
  return !customReportPath_.isEmpty() &&
         WithTrailingSlash(QFileInfo(path).path()) == customReportPath_;
}

void TReportCatalog::GetReports() {
  // A nested call returns at once without touching the grids.
  if (rebuilding_) return;
  rebuilding_ = true;
  reportCount_ = 0;
  // Everything is cleared before the checks, so a call that raises still leaves empty grids and a
  // zero count.
  FClearReportList();
  categoryGrid_->Clear();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor and the flag on every exit, including the throws below.
  const Cleanup restore{[this] {
    QApplication::restoreOverrideCursor();
    rebuilding_ = false;
  }};
  if (reportPath_.isEmpty() || !QFileInfo(reportPath_).isDir()) {
    throw std::runtime_error(QString("Directorio %1 no existente").arg(reportPath_).toStdString());
  }
  if (!OwnerPanelCategories || !OwnerPanelReports) {
    throw std::logic_error("El catálogo de informes necesita sus dos paneles");
  }
  QStringList files;
  QDirIterator listing(
      reportPath_, {"*.rpt", "*.xlsm", "*.xlsx", "*.xls"}, QDir::Files,
      SearchSubfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (listing.hasNext()) files << listing.next();
  // Files sort by their kind's position in kReportKinds, then by path as strings: "z.rpt" comes
  // before "a.xls".
  std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
    const auto kind = [](const QString& path) { return kReportKinds.indexOf(Extension(path)); };
    return kind(a) != kind(b) ? kind(a) < kind(b) : a < b;
  });
  try {
    RebuildCategories(files);
  } catch (...) {
    categoryGrid_->Clear();
    FClearReportList();
    reportCount_ = 0;
    throw;
  }
}

void TReportCatalog::RebuildCategories(const QStringList& files) {
  for (QString path : files) {
    // Only the file name is matched, so a file found in a subfolder is replaced by a same-named
    // file at the top of the custom folder.
    if (!customReportPath_.isEmpty()) {
      const QString custom = customReportPath_ + QFileInfo(path).fileName();
      if (QFileInfo(custom).isFile()) path = custom;
    }
    QStringList summary;
    try {
      summary = ReadSummary(path);
    } catch (const std::exception&) {
      summary.clear();  // listed without a category; its button shows the problem
    }
    // With a search text set, a file whose summary failed has an empty summary and is dropped.
    // Without one, it is kept under the empty key.
    if (!_ReportFitsCriteria(summary)) continue;
    const QString key = SummaryValue(summary, "Subject");
    // Keys group case-insensitively. The spelling seen first names the group, and that spelling is
    // what FindCategory later looks up.
    const auto found = std::find_if(categories_.begin(), categories_.end(), [&](const auto& entry) {
      return entry.first.compare(key, Qt::CaseInsensitive) == 0;
    });
    if (found == categories_.end()) {
      categories_.emplace_back(key, QStringList{path});
    } else {
      found->second << path;
    }
  }

  TSetTouchBtn& grid = *categoryGrid_;
  grid.Parent = OwnerPanelCategories;
  grid.ShowCaptions = true;
  grid.Cols = categoriesCols_;
  grid.Rows = categoriesRows_;
  grid.Margin = 3;
  grid.NavColor = CategoriesDefBtnColor;
  grid.ShowMessage = ShowMessage;
  // stable_sort keeps the first-seen order among categories of equal Order.
  std::stable_sort(categories_.begin(), categories_.end(), [this](const auto& a, const auto& b) {
    return CompareCategoryOrder(a.first, b.first) < 0;
  });
  for (const auto& [key, paths] : categories_) AddCategoryButton(key, paths);

  // AddReportButton incremented reportCount_ once per button, so the caption shows the number
  // listed after filtering.
  if (CaptionLabel) CaptionLabel->setText(Caption + " " + QString::number(reportCount_));
  grid.Arrange();
  for (int i = 0; i < grid.Count(); ++i) {
    if (grid.GetItem(i)->SubGrid) grid.GetItem(i)->SubGrid->Arrange();
  }
  grid.ShowPage(0);
  if (grid.Count() > 0) {
    // A StartIndex of zero or more is passed to SetItemIndex, after showing that category's
    // reports when it is in range and has them. Otherwise the first category's reports are shown.
    if (grid.StartIndex >= 0) {
      if (grid.StartIndex < grid.Count() && grid.GetItem(grid.StartIndex)->SubGrid) {
        grid.GetItem(grid.StartIndex)->SubGrid->ShowPage(0);
      }
      grid.SetItemIndex(grid.StartIndex);
    } else if (grid.GetItem(0)->SubGrid) {
      grid.GetItem(0)->SubGrid->ShowPage(0);
    }
  }
  // With a null sender, the status text follows the grid's current selection.
  FBtnCategClick(nullptr);
}

void TReportCatalog::AddCategoryButton(const QString& key, const QStringList& paths) {
  TTouchBtn& button = *categoryGrid_->Add();
  button.Id = key;
  // A key the categories document does not know gets the default colour, and its trimmed text as
  // caption, or "SIN CATEGORÍA" when blank.
  if (const std::shared_ptr<IXMLCategoryType> category = FindCategory(key)) {
    button.Caption = category->Get_Description();
    const QString icon = category->Get_Icon();
    if (IsBareFileName(icon)) {
      button.SetPicture(QString::fromStdString(CommonAppDataFolder()) + "/Informes/" + icon);
    }
    TColor color = 0;
    // A colour text that TryStringToColor rejects falls back to CategoriesDefBtnColor.
    button.Color =
        TryStringToColor(category->Get_Color(), color) ? ToQColor(color) : CategoriesDefBtnColor;
  } else {
    const QString trimmed = key.trimmed();
    button.Caption = trimmed.isEmpty() ? QString("SIN CATEGORÍA") : trimmed;
    button.Color = CategoriesDefBtnColor;
  }
  button.Font = categoryBtnFont_;
  button.SetOnClick([this](QObject* sender) { FBtnCategClick(sender); });

  // The sub-grid is held by the category button and placed on the reports panel.
  button.SubGrid = std::make_unique<TSetTouchBtn>(&button);
  TSetTouchBtn& reports = *button.SubGrid;
  reports.Parent = OwnerPanelReports;
  reports.ShowCaptions = true;
  reports.Margin = 3;
  reports.Cols = reportsCols_;
  reports.Rows = reportsRows_;
  for (const QString& path : paths) AddReportButton(reports, path);
}

void TReportCatalog::AddReportButton(TSetTouchBtn& grid, const QString& path) {
  TTouchBtn& report = *grid.Add();
  report.Id = path;
  try {
    // The summary is read a second time here; a failure now gives the "***" caption and no
    // picture.
    const QStringList summary = ReadSummary(path);
    const QString comments = SummaryValue(summary, "Comments");
    QString text = SummaryValue(summary, "Title") + "\n\r\n\r";
    if (!comments.trimmed().isEmpty()) {
      // Comments are quoted with inner quotes doubled: It's becomes 'It''s'. With no title and no
      // comments, the trimmed text is empty and the file name is shown instead.
      text += "'" + QString(comments).replace("'", "''") + "'";
    }
    report.Caption = text.trimmed().isEmpty() ? QFileInfo(path).fileName() : text;
    if (IsCustomised(path)) report.Caption += " (*)";
    report.SetPicture(_GetReportIcon(path));
  } catch (const std::exception&) {
    report.Caption = "***\r\n" + path;
  }
  report.Font = reportBtnFont_;
  report.Color = ReportBtnColor;
  TBitBtnWithColor* button = report.Button;
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  // A right-click records this button as popupButton_ before the menu opens.
  connect(button, &QWidget::customContextMenuRequested, this,
          [this, button](const QPoint& at) { PopupFor(button, button->mapToGlobal(at)); });
  report.Hint = path;
  if (IsWorkbook(path)) button->SetImages(Iconos16, 0, 3);
  report.SetOnClick([this](QObject* sender) { FReportClick(sender); });
  // Counted even when the summary failed.
  ++reportCount_;
}

void TReportCatalog::PopupFor(TBitBtnWithColor* button, const QPoint& globalPosition) {
  popupButton_ = button;
  popup_->popup(globalPosition);
}

void TReportCatalog::FBtnCategClick(QObject*) {
  // The sender is ignored; the grid's selection decides which category is reported.
  TTouchBtn* selected = categoryGrid_->Selected();
  if (!StatusPanel || selected == nullptr) return;
  const int count = selected->SubGrid ? selected->SubGrid->ItemCount() : 0;
  StatusPanel->setText(QString::asprintf("Mostrando %i informe(s) de la categoría '%s'", count,
                                         qUtf8Printable(selected->Caption)));
}

void TReportCatalog::WhileBusy(const std::function<void()>& handler) {
  // Nested calls return without running; the flag is cleared on every exit, also when the handler
  // throws.
  if (busy_) return;
  busy_ = true;
  const Cleanup release{[this] { busy_ = false; }};
  handler();
}

void TReportCatalog::OpenReport(const QString& path, const TOnSelectReport& event) {
  // Workbooks never reach the event. They go to ShellOpen, and nothing happens when ShellOpen is
  // unset.
  if (IsWorkbook(path)) {
    if (ShellOpen) ShellOpen(path);
  } else {
    event(EventSender.data(), path);
  }
}

void TReportCatalog::FReportClick(QObject* sender) {
  WhileBusy([&] {
    auto* button = dynamic_cast<TBitBtnWithColor*>(sender);
    // Copied so the handler in use stays alive if it replaces OnReportClick while running; the
    // path comes from the button's tooltip.
    const TOnSelectReport event = OnReportClick;
    if (button == nullptr || !event) return;
    OpenReport(button->toolTip(), event);
  });
}

void TReportCatalog::PopupReportAction(QAction* sender, const char* actionName,
                                       const TOnSelectReport& handler, bool standardVersion) {
  WhileBusy([&] {
    const TOnSelectReport event = handler;
    // A null action name accepts any sender, which the edit action relies on.
    if (actionName != nullptr && (sender == nullptr || sender->objectName() != actionName)) return;
    // popupButton_ is a QPointer, so a button deleted since the menu opened reads as null and
    // nothing runs.
    if (!popupButton_ || !event) return;
    QString path = popupButton_->toolTip();
    // Only the standard-version path skips OpenReport, so it goes to the handler even for a
    // workbook.
    if (!standardVersion) {
      OpenReport(path, event);
      return;
    }
    // Example: "<custom>/Ventas.rpt" becomes "<report path>Ventas.rpt"; a standard file is passed
    // unchanged.
    if (IsCustomised(path)) path = reportPath_ + QFileInfo(path).fileName();
    event(EventSender.data(), path);
  });
}

void TReportCatalog::FEditReportExecute(QAction* sender) {
  PopupReportAction(sender, nullptr, OnReportEdit, false);
}

void TReportCatalog::FOpenReportExecute(QAction* sender) {
  PopupReportAction(sender, "acOpenReport", OnReportClick, false);
}

void TReportCatalog::FOpenSourceReportExecute(QAction* sender) {
  PopupReportAction(sender, "acOpenSourceReport", OnReportClick, true);
}

void TReportCatalog::FOpenSourceReportUpdate(QAction* sender) {
  if (sender == nullptr || sender->objectName() != "acOpenSourceReport") return;
  // Enabled only when the report under the menu is a custom one.
  sender->setEnabled(popupButton_ && IsCustomised(popupButton_->toolTip()));
}

void TReportCatalog::FRefreshExecute(QAction*) {
  // Can raise just as GetReports does, leaving the grids empty.
  GetReports();
}

}  // namespace ovisto::components
