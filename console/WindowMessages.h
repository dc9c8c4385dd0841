#pragma once

// Message boxes and the header band of the console's windows. Messages carry the application's
// title as caption unless a window says otherwise (questions carry the window's caption).
// Window thread only.

#include <QMessageBox>
#include <QString>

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

// The band at the top of a dialog: "Ovisto Server" over the dialog's subject, in the accent
// colour.
QWidget* MakeWindowHeader(const QString& subject, QWidget* parent);

}  // namespace ovisto::console
