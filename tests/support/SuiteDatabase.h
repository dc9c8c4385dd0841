#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/fb/Database.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::testing {

// One database per test suite, made from the suite's script: `Derived` supplies
// `static constexpr std::string_view kScript`, or `static std::string Script()` for a script
// read at run time.
template <typename Derived>
class SuiteDatabase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempDbFolder>();
    if constexpr (requires { Derived::Script(); }) {
      path_ = CreateTestDatabase(*folder_, "suite.fdb", Derived::Script());
    } else {
      path_ = CreateTestDatabase(*folder_, "suite.fdb", Derived::kScript);
    }
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static fb::Database Attach() { return fb::Database::Attach(path_, LocalServerSettings()); }
  static const std::string& Path() { return path_; }

 private:
  inline static std::unique_ptr<TempDbFolder> folder_;
  inline static std::string path_;
};

}  // namespace ovisto::testing
