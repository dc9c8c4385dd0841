// One application object for every test of the console, on the offscreen platform; the data
// folders and the runtime folder point at a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "console/ConsoleApplication.h"
#include "tests/support/TempFolder.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ovisto::testing::TempFolder folders;
  ::setenv("OVISTO_COMMON_DATA_DIR", (folders / "common").c_str(), 1);
  ::setenv("OVISTO_USER_DATA_DIR", (folders / "user").c_str(), 1);
  ::setenv("OVISTO_COMMON_DOCS_DIR", (folders / "common-docs").c_str(), 1);
  ::setenv("OVISTO_USER_DOCS_DIR", (folders / "user-docs").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", folders.Path().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Outside services only on loopback, where nothing listens unless a test serves them.
  ::setenv("OVISTO_PUBLIC_IP_URL", "https://127.0.0.1:9", 1);
  ::setenv("OVISTO_NOIP_URL", "https://127.0.0.1:9", 1);
  ovisto::console::TOvistoApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
