#pragma once

// What the console's windows share: message boxes (captioned with the application's title unless a
// window says otherwise; questions carry the window's caption), the header band and the dialog
// frame under it, the row of "Aceptar" and "Cancelar". Window thread only.

#include <QMessageBox>
#include <QString>

class QColor;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ovisto::console {

// The application's title ("OvistoGUI"), the caption of the windows' messages.
QString ApplicationTitle();

void ShowMessage(QWidget* parent, const QString& caption, const QString& text,
                 QMessageBox::Icon icon);

// A question; the answer is one of `buttons` (the default one when the box is closed otherwise).
QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton);

// Fills `widget`'s background with `colour`.
void SetBackground(QWidget* widget, const QColor& colour);

// The band at the top of a dialog: "Ovisto Server" over the dialog's subject, in the accent
// colour.
QWidget* MakeWindowHeader(const QString& subject, QWidget* parent);

// Lays `dialog` out with the header band of `subject` on top; the dialog's controls go into the
// returned layout under it.
QVBoxLayout* LayOutUnderHeader(QDialog* dialog, const QString& subject);

// "Aceptar" (the default button; accepts the dialog) and "Cancelar" (rejects it), at the right
// of the returned row.
QHBoxLayout* AcceptCancelRow(QDialog* dialog, QPushButton*& aceptar, QPushButton*& cancelar);

}  // namespace ovisto::console
