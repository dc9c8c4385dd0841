/*
 * Checks that the application object catches an exception that escapes an event handler, passes
 * its message to the reporter, and goes on delivering events. The throwing delivery makes
 * sendEvent return false. A std::runtime_error is reported with its message, and a thrown int is
 * reported with an empty text.
 */
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <stdexcept>

#include <gtest/gtest.h>

#include "console/ConsoleApplication.h"

namespace ovisto::console {
namespace {

// Throws from its event handler what the test hands it.
class Thrower : public QObject {
 public:
  std::function<void()> thrown;
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) thrown();
    return QObject::event(event);
  }
};

TEST(ConsoleApplicationTest, AnEscapingExceptionIsShownAndTheProgramGoesOn) {
  auto* application = static_cast<TOvistoApplication*>(QApplication::instance());
  EXPECT_EQ(QApplication::applicationName(), "OvistoGUI");
  std::vector<QString> shown;
  application->SetExceptionReporter([&](const QString& message) { shown.push_back(message); });
  Thrower thrower;
  thrower.thrown = [] { throw std::runtime_error("Error de prueba"); };
  QEvent first(QEvent::User);
  EXPECT_FALSE(QApplication::sendEvent(&thrower, &first));
  thrower.thrown = [] { throw 42; };
  QEvent second(QEvent::User);
  QApplication::sendEvent(&thrower, &second);
  thrower.thrown = [] {};
  QEvent third(QEvent::User);
  EXPECT_TRUE(QApplication::sendEvent(&thrower, &third)) << "events go on being delivered";
  // The reporter is cleared before the captured vector goes out of scope.
  application->SetExceptionReporter(nullptr);
  EXPECT_EQ(shown, (std::vector<QString>{"Error de prueba", ""}));
}

}  // namespace
}  // namespace ovisto::console
