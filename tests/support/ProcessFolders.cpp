// Points the process-wide special folders at a temp folder before any test runs, so that no
// test writes below the real home or /var/lib.

#include <memory>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/support/TempFolder.h"

namespace ovisto::testing {
namespace {

class ProcessFolders : public ::testing::Environment {
 public:
  void SetUp() override {
    root_ = std::make_unique<TempFolder>();
    setenv("OVISTO_USER_DATA_DIR", (*root_ / "user-data").c_str(), 1);
    setenv("OVISTO_COMMON_DATA_DIR", (*root_ / "common-data").c_str(), 1);
    setenv("OVISTO_USER_DOCS_DIR", (*root_ / "user-docs").c_str(), 1);
    setenv("OVISTO_COMMON_DOCS_DIR", (*root_ / "common-docs").c_str(), 1);
  }
  void TearDown() override { root_.reset(); }

 private:
  std::unique_ptr<TempFolder> root_;
};

[[maybe_unused]] ::testing::Environment* const kProcessFolders =
    ::testing::AddGlobalTestEnvironment(new ProcessFolders);

}  // namespace
}  // namespace ovisto::testing
