// The profile search: how the search text splits into terms, which profiles each text finds
// (terms bound, so quotes are plain text; accents and letter case as the database compares
// them), the order by a column's title, and the code handed back.
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "console/ProfileSearchDialog.h"
#include "console/RecordGrid.h"
#include "tests/console/SystemDbFixture.h"

namespace ovisto::console {
namespace {

TEST(SplitSearchTermsTest, SplitsAsTheSystemsListsAreTyped) {
  struct Case {
    std::string text;
    std::vector<std::string> terms;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"ana", {"ana"}},
      {"  ana   gar ", {"ana", "gar"}},
      {"ana,gar", {"ana", "gar"}},
      {"ana , gar", {"ana", "gar"}},
      {"ana,,gar", {"ana", "", "gar"}},
      {"ana,", {"ana", ""}},
      {R"("ana gar",luz)", {"ana gar", "luz"}},
      {R"("di ""uno""" x)", {R"(di "uno")", "x"}},
      {R"("sin cierre)", {"sin cierre"}},
      {"o'brien", {"o'brien"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitSearchTerms(c.text), c.terms);
  }
}

class ProfileSearchTest : public testing::SystemDbFixture {
 protected:
  ProfileSearchTest() {
    Execute(
        "INSERT INTO PERFIL VALUES ('P1', 'Ana García');\n"
        "INSERT INTO PERFIL VALUES ('P2', 'garcía, ana luisa');\n"
        "INSERT INTO PERFIL VALUES ('P3', 'Ana Pérez');\n"
        "INSERT INTO PERFIL VALUES ('P4', 'Tienda O''Brien');\n"
        "INSERT INTO PERFIL VALUES ('P5', 'José Núñez');\n"
        "INSERT INTO PERFIL VALUES ('P6', NULL);\n"
        "COMMIT;\n");
  }

  std::vector<QString> Codes(const TFBuscarPerfil& search) {
    std::vector<QString> codes;
    for (int row = 0; row < search.dbgPerfiles->rowCount(); ++row)
      codes.push_back(search.dbgPerfiles->Value(row, "PERFIL_"));
    return codes;
  }
};

TEST_F(ProfileSearchTest, EveryTermMustBeInTheNameInAnyCase) {
  TFBuscarPerfil search(*data_);
  search.SetPerfil("P3");
  search.show();
  EXPECT_EQ(search.windowTitle(), "Buscar Perfil...");
  EXPECT_EQ(Codes(search), (std::vector<QString>{"P1", "P2", "P3", "P4", "P5", "P6"}));
  EXPECT_EQ(search.dbgPerfiles->currentRow(), 2) << "starts on the caller's profile";

  struct Case {
    QString text;
    std::vector<QString> codes;
  };
  const Case cases[] = {
      {"ana gar", {"P1", "P2"}},
      {"GAR,ANA", {"P1", "P2"}},
      {"\"ana luisa\"", {"P2"}},
      {"o'brien", {"P4"}},
      {"' or ''='", {}},
      {"josé", {"P5"}},
      {"NÚÑEZ", {"P5"}},
      {"%", {"P1", "P2", "P3", "P4", "P5"}},
      {"", {"P1", "P2", "P3", "P4", "P5", "P6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    search.EBusqueda->setText(c.text);
    EXPECT_EQ(Codes(search), c.codes);
  }
  testing::SaveScreenshot(search, "profile-search");
}

TEST_F(ProfileSearchTest, ATitleOrdersByItsColumnAndTypingOrdersByCodeAgain) {
  TFBuscarPerfil search(*data_);
  search.show();
  search.EBusqueda->setText("ana");
  search.TitleClick(1);
  EXPECT_EQ(Codes(search), (std::vector<QString>{"P1", "P3", "P2"})) << "by name, ascending";
  search.TitleClick(1);
  EXPECT_EQ(Codes(search), (std::vector<QString>{"P2", "P3", "P1"})) << "then descending";
  EXPECT_EQ(search.dbgPerfiles->horizontalHeader()->sortIndicatorSection(), 1);
  EXPECT_EQ(search.dbgPerfiles->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
  search.TitleClick(0);
  EXPECT_EQ(Codes(search), (std::vector<QString>{"P1", "P2", "P3"}));
  search.TitleClick(1);
  search.EBusqueda->setText("an");
  EXPECT_EQ(search.SortField(), "PERFIL_");
  EXPECT_TRUE(search.SortAscending());
  EXPECT_EQ(Codes(search), (std::vector<QString>{"P1", "P2", "P3"}));
}

TEST_F(ProfileSearchTest, OkHandsBackTheCurrentRowAndCancelNothing) {
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "Aceptar" : "Cancelar");
    TFBuscarPerfil search(*data_);
    search.SetPerfil("P1");
    search.show();
    search.dbgPerfiles->setCurrentCell(3, 0);
    (accept ? search.bbAceptar : search.bbCancelar)->click();
    EXPECT_EQ(search.Perfil(), accept ? "P4" : "");
  }
}

}  // namespace
}  // namespace ovisto::console
