/*
 * Shows modal message boxes and builds the coloured header band of the console's dialogs. Each box
 * lives on the stack, runs with exec and is gone when the function returns.
 */
#include "console/WindowMessages.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "shared/AppColor.h"

namespace ovisto::console {

QString ApplicationTitle() {
  return QApplication::applicationName();
}

void ShowMessage(QWidget* parent, const QString& caption, const QString& text,
                 QMessageBox::Icon icon) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
  QMessageBox box(QMessageBox::Information, caption, text, buttons, parent);
  box.setDefaultButton(defaultButton);
  const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
  // The exec result is cast to a button. If it is not one of `buttons`, the default is returned.
  // With Yes|No and default No, any other result gives No.
  return buttons.testFlag(answer) ? answer : defaultButton;
}

QWidget* MakeWindowHeader(const QString& subject, QWidget* parent) {
  auto* band = new QWidget(parent);
  band->setObjectName("pnCabecera");
  band->setAutoFillBackground(true);
  // Read on every call, so each header takes the accent colour current at that moment.
  const TColor accent = GetAppColor();
  QPalette palette = band->palette();
  palette.setColor(QPalette::Window, QColor(accent.Red(), accent.Green(), accent.Blue()));
  palette.setColor(QPalette::WindowText, Qt::white);
  band->setPalette(palette);

  // The labels and the layout belong to the band, and the band belongs to `parent`.
  auto* product = new QLabel("Ovisto Server", band);
  QFont productFont = product->font();
  productFont.setBold(true);
  // The product name is bold and 6 points above the default size. The subject below it is 2 points
  // above.
  productFont.setPointSize(productFont.pointSize() + 6);
  product->setFont(productFont);
  auto* title = new QLabel(subject, band);
  title->setObjectName("lbSubtitulo");
  QFont titleFont = title->font();
  titleFont.setPointSize(titleFont.pointSize() + 2);
  title->setFont(titleFont);

  auto* layout = new QVBoxLayout(band);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->setSpacing(2);
  layout->addWidget(product);
  layout->addWidget(title);
  return band;
}

}  // namespace ovisto::console
