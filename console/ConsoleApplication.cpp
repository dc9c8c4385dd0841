/*
 * Every event is delivered through notify inside a try block, so an exception from a handler goes
 * to the installed reporter instead of ending the event loop.
 */
#include "console/ConsoleApplication.h"

#include <QMessageBox>
#include <exception>

namespace ovisto::console {

TOvistoApplication::TOvistoApplication(int& argc, char** argv)
    : QApplication(argc, argv), report_(&TOvistoApplication::ShowException) {
  setApplicationName(kTitle);
}

void TOvistoApplication::SetExceptionReporter(std::function<void(const QString&)> report) {
  // A null reporter restores the message box.
  report_ = report ? std::move(report) : &TOvistoApplication::ShowException;
}

void TOvistoApplication::ShowException(const QString& message) {
  QMessageBox::critical(nullptr, kTitle, message);
}

bool TOvistoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    report_(QString::fromUtf8(error.what()));
  } catch (...) {
    report_(QString());
  }
  // After an exception the event counts as not handled.
  return false;
}

}  // namespace ovisto::console
