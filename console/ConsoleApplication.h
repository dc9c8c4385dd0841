#pragma once

#include <QApplication>
#include <functional>

namespace ovisto::console {

// The console's application object (title "OvistoGUI"): an exception that escapes an event
// handler is shown in a message box with the application's title, and the program goes on.
class TOvistoApplication : public QApplication {
 public:
  static constexpr const char* kTitle = "OvistoGUI";

  TOvistoApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // How an escaping exception is shown (ShowException by default); tests record it instead.
  void SetExceptionReporter(std::function<void(const QString& message)> report);

  // A critical message box with the application's title; the message of an exception that is
  // no std::exception is empty.
  static void ShowException(const QString& message);

 private:
  std::function<void(const QString&)> report_;
};

}  // namespace ovisto::console
