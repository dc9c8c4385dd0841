/*
 * Tests TConexionBD against the CONEXION table. It covers the defaults set by Clear and the search
 * for the lowest free positive key. It also covers how ACTIVA maps to a bool, and the values and
 * flags left by Insert, Load, Update and Delete. The fixture writes raw rows with AddRow, so the
 * object's reads can be checked apart from its writes.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/business/DatabaseConnection.h"
#include "tests/shared/business/BusinessObjectFlags.h"
#include "tests/shared/business/SystemTablesTest.h"

namespace ovisto {
namespace {

class ConexionBDTest : public testing::SystemTablesTest {
 protected:
  // activa goes into the SQL unchanged, so callers pass a quoted literal or NULL.
  void AddRow(int id, const std::string& activa = "'S'") {
    Run("INSERT INTO CONEXION (ID_CONEX_, DESCRIPCION, BD_PATH, IP, ACTIVA) VALUES (" +
        std::to_string(id) + ", 'Tienda', '/datos/erp.fdb', '10.0.0.7', " + activa + ")");
  }
};

TEST(ConexionBD, ClearSetsTheDefaultsAndKeepsTheFlags) {
  TConexionBD conexion;
  conexion.SetIdConexion(7);
  conexion.SetDescripcion("x");
  conexion.SetBDPath("y");
  conexion.SetIP("10.1.1.1");
  conexion.SetActiva(false);
  conexion.SetModified(true);
  conexion.Clear();
  EXPECT_EQ(conexion.GetIdConexion(), 0);
  EXPECT_EQ(conexion.GetDescripcion(), "");
  EXPECT_EQ(conexion.GetBDPath(), "");
  EXPECT_EQ(conexion.GetIP(), "127.0.0.1");
  EXPECT_TRUE(conexion.GetActiva());
  EXPECT_EQ(FlagsOf(conexion), (Flags{true, true, false}));
}

TEST_F(ConexionBDTest, NextIdGivesTheLowestPositiveKeyNotInUse) {
  struct Case {
    std::vector<int> keys;
    int expected;
  };
  // Examples: {1, 2, 4} gives 3 and {2, 3} gives 1. Zero and negative keys are skipped, so {-5,
  // -1, 1} gives 2. Large keys leave gaps: {70000} gives 1.
  const Case cases[] = {
      {{}, 1},        {{1, 2, 4}, 3},   {{1, 2, 3}, 4}, {{2, 3}, 1},
      {{0, 1, 2}, 3}, {{-5, -1, 1}, 2}, {{70000}, 1},   {{1, 2, 100000}, 3},
  };
  for (const Case& c : cases) {
    // The table is emptied before each case, so only that case's keys exist.
    Run("DELETE FROM CONEXION");
    for (int key : c.keys) AddRow(key);
    TConexionBD conexion;
    conexion.Clear();
    conexion.NextId(Tx());
    EXPECT_EQ(conexion.GetIdConexion(), c.expected) << "keys " << ::testing::PrintToString(c.keys);
    // An insert that succeeds with the chosen key shows the key was free.
    EXPECT_EQ(conexion.Insert(Tx()), 1) << "the key found is free";
  }
}

TEST_F(ConexionBDTest, NextIdCountsOnPastKey65535) {
  // Keys 1 to 65537 are inserted in one server-side block. The next key must be 65538, not one
  // limited to 16 bits.
  Run("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
      "WHILE (I <= 65537) DO BEGIN "
      "INSERT INTO CONEXION (ID_CONEX_, DESCRIPCION, BD_PATH) VALUES (:I, 'c', 'p'); I = I + 1; "
      "END END");
  TConexionBD conexion;
  conexion.NextId(Tx());
  EXPECT_EQ(conexion.GetIdConexion(), 65538);
}

TEST_F(ConexionBDTest, ActivaLoadsAsActiveOnlyForS) {
  // Only 'S' or 's' loads as active. 'N', an empty text, NULL and any other letter load as
  // inactive.
  const std::pair<const char*, bool> cases[] = {{"'S'", true}, {"'s'", true},   {"'N'", false},
                                                {"''", false}, {"NULL", false}, {"'X'", false}};
  // Each case gets a new id, so every row stays distinct without clearing the table.
  int id = 0;
  for (const auto& [activa, expected] : cases) {
    AddRow(++id, activa);
    TConexionBD conexion;
    conexion.SetIdConexion(id);
    ASSERT_EQ(conexion.Load(Tx()), 1) << activa;
    EXPECT_EQ(conexion.GetActiva(), expected) << activa;
  }
}

TEST_F(ConexionBDTest, InsertWritesTheValuesAndLoadReadsThemBack) {
  for (const bool activa : {true, false}) {
    TConexionBD written;
    written.SetIdConexion(activa ? 1 : 2);
    written.SetDescripcion("O'Brien; DROP TABLE CONEXION --");  // stays a value
    written.SetBDPath("/datos/erp.fdb");
    written.SetIP("192.168.1.20");
    written.SetActiva(activa);
    written.SetModified(true);
    ASSERT_EQ(written.Insert(Tx()), 1);
    // After Insert, no flag is set: the object is neither empty, modified nor loaded.
    EXPECT_EQ(FlagsOf(written), (Flags{false, false, false}));

    // The bool is stored as the letters S and N.
    EXPECT_EQ(Scalar("SELECT ACTIVA FROM CONEXION WHERE ID_CONEX_ = " +
                     std::to_string(written.GetIdConexion())),
              activa ? "S" : "N");
    TConexionBD read;
    read.SetIdConexion(written.GetIdConexion());
    ASSERT_EQ(read.Load(Tx()), 1);
    EXPECT_EQ(read.GetIdConexion(), written.GetIdConexion());
    // The description, quote and SQL text included, must come back exactly as written.
    EXPECT_EQ(read.GetDescripcion(), written.GetDescripcion());
    EXPECT_EQ(read.GetBDPath(), "/datos/erp.fdb");
    EXPECT_EQ(read.GetIP(), "192.168.1.20");
    EXPECT_EQ(read.GetActiva(), activa);
    // Load sets only the loaded flag.
    EXPECT_EQ(FlagsOf(read), (Flags{false, false, true}));
  }
}

TEST_F(ConexionBDTest, UpdateAndDeleteWriteTheRowAndSetTheFlags) {
  AddRow(5);
  TConexionBD conexion;
  conexion.SetIdConexion(5);
  conexion.SetDescripcion("Restaurante");
  conexion.SetBDPath("/datos/rest.fdb");
  conexion.SetIP("10.0.0.9");
  conexion.SetActiva(false);
  conexion.SetModified(true);
  ASSERT_EQ(conexion.Update(Tx()), 1);
  // Update clears the empty and modified flags and sets loaded.
  EXPECT_EQ(FlagsOf(conexion), (Flags{false, false, true}));
  // Only one row exists, so the query needs no WHERE. SetActiva(false) is stored as N.
  EXPECT_EQ(
      Scalar("SELECT DESCRIPCION || '|' || BD_PATH || '|' || IP || '|' || ACTIVA FROM CONEXION"),
      "Restaurante|/datos/rest.fdb|10.0.0.9|N");

  ASSERT_EQ(conexion.Delete(Tx()), 1);
  // Delete clears loaded as well, leaving all three flags false.
  EXPECT_EQ(FlagsOf(conexion), (Flags{false, false, false}));
  EXPECT_EQ(Count("CONEXION"), 0);
}

// A missing key makes Load return 0 and change no value and no flag. The IP still holds the
// default set by Clear.
TEST_F(ConexionBDTest, LoadOfAMissingKeyChangesNothing) {
  AddRow(1);
  TConexionBD conexion;
  conexion.Clear();
  conexion.SetIdConexion(2);
  conexion.SetDescripcion("sin cambios");
  conexion.SetModified(true);
  EXPECT_EQ(conexion.Load(Tx()), 0);
  EXPECT_EQ(conexion.GetDescripcion(), "sin cambios");
  EXPECT_EQ(conexion.GetIP(), "127.0.0.1");
  EXPECT_EQ(FlagsOf(conexion), (Flags{true, true, false}));
}

}  // namespace
}  // namespace ovisto
