// One QApplication for every test of the components; the program's data folders point at a
// temporary folder so that caches, DEC.ini and display.log stay inside it.
#include <QApplication>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "shared/SpecialFolders.h"
#include "tests/support/TempFolder.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ovisto::testing::TempFolder dataFolders;
  for (const char* variable : {"OVISTO_COMMON_DATA_DIR", "OVISTO_USER_DATA_DIR",
                               "OVISTO_COMMON_DOCS_DIR", "OVISTO_USER_DOCS_DIR"}) {
    setenv(variable, dataFolders.Path().c_str(), 1);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ovisto::TVistaPaths::GetInstance().SetSubPath("/Corvane/Ovisto");
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
