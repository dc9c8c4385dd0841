/*
 * Holds the pieces the console's dialogs share. These are modal message boxes, a header band in
 * the accent colour, a frame that puts the dialog's controls under that band, and an accept/cancel
 * button row. LayOutUnderHeader calls MakeWindowHeader and returns the inner layout. The caller
 * fills that layout and usually adds the AcceptCancelRow to it.
 */
#include "console/WindowParts.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
  // Any result outside `buttons` becomes `defaultButton`. For example, with Ok|Cancel and default
  // Cancel, another result gives Cancel.
  return buttons.testFlag(answer) ? answer : defaultButton;
}

void SetBackground(QWidget* widget, const QColor& colour) {
  // Without autofill, the Window colour of the palette is not painted behind the widget.
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
}

QWidget* MakeWindowHeader(const QString& subject, QWidget* parent) {
  auto* band = new QWidget(parent);
  band->setObjectName("pnCabecera");
  band->setAutoFillBackground(true);
  const TColor accent = GetAppColor();
  QPalette palette = band->palette();
  palette.setColor(QPalette::Window, QColor(accent.Red(), accent.Green(), accent.Blue()));
  // White text keeps both labels readable on the accent colour.
  palette.setColor(QPalette::WindowText, Qt::white);
  band->setPalette(palette);

  auto* product = new QLabel("Ovisto Server", band);
  QFont productFont = product->font();
  productFont.setBold(true);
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

// Installs the outer layout on `dialog`. Qt accepts this only when the dialog has no layout yet.
QVBoxLayout* LayOutUnderHeader(QDialog* dialog, const QString& subject) {
  auto* layout = new QVBoxLayout(dialog);
  // No side or top margin, so the band runs to the dialog's edges. The body gets its own 8-pixel
  // side margins.
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(MakeWindowHeader(subject, dialog));
  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 0, 8, 0);
  // A stretch of 1 gives the body all extra height, which keeps the band at its natural height.
  layout->addLayout(body, 1);
  return body;
}

// The buttons are returned through the reference parameters, so the caller can keep them in its
// fields.
QHBoxLayout* AcceptCancelRow(QDialog* dialog, QPushButton*& aceptar, QPushButton*& cancelar) {
  aceptar = new QPushButton("Aceptar", dialog);
  aceptar->setObjectName("bbAceptar");
  aceptar->setDefault(true);
  cancelar = new QPushButton("Cancelar", dialog);
  cancelar->setObjectName("bbCancelar");
  // Without this, the focused Cancelar could take over Enter from Aceptar.
  cancelar->setAutoDefault(false);
  QObject::connect(aceptar, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancelar, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  // The stretch in front pushes both buttons to the right edge.
  row->addStretch();
  row->addWidget(aceptar);
  row->addWidget(cancelar);
  return row;
}

}  // namespace ovisto::console
