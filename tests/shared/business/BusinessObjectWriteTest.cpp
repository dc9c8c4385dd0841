// What every business object shares when a write does not happen: an update or delete of a
// missing row, and an insert that the database refuses, leave the flags as they were.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/fb/DbError.h"
#include "shared/business/DatabaseConnection.h"
#include "shared/business/Profile.h"
#include "shared/business/User.h"
#include "tests/shared/business/BusinessObjectFlags.h"
#include "tests/shared/business/SystemTablesTest.h"

namespace ovisto {
namespace {

// Pairs a type name, used in failure messages, with a factory that builds a filled-in object from
// a key text.
struct Kind {
  const char* name;
  std::function<std::unique_ptr<TObjetoGestion>(const std::string& key)> make;
};

// One entry per business object type. The same key text gives connection id 42, or the codes "P42"
// and "U42".
const Kind kKinds[] = {
    {"TConexionBD",
     [](const std::string& key) {
       auto conexion = std::make_unique<TConexionBD>();
       // Clear first sets the connection defaults, then the fields are filled in.
       conexion->Clear();
       conexion->SetIdConexion(std::stoi(key));
       conexion->SetDescripcion("Tienda");
       conexion->SetBDPath("/datos/erp.fdb");
       return std::unique_ptr<TObjetoGestion>(std::move(conexion));
     }},
    {"TPerfil",
     [](const std::string& key) {
       auto perfil = std::make_unique<TPerfil>();
       perfil->SetCodigo("P" + key);
       perfil->SetNombre("Perfil");
       return std::unique_ptr<TObjetoGestion>(std::move(perfil));
     }},
    {"TUsuario",
     [](const std::string& key) {
       auto user = std::make_unique<TUsuario>();
       user->SetCodigo("U" + key);
       user->SetLogin("u" + key);
       user->SetPass("clave");
       // The user refers to the GERENTE profile, which SetUp inserts.
       user->GetPerfil().SetCodigo("GERENTE");
       return std::unique_ptr<TObjetoGestion>(std::move(user));
     }},
};

class BusinessObjectWriteTest : public testing::SystemTablesTest {
 protected:
  void SetUp() override {
    SystemTablesTest::SetUp();
    // Needed by the TUsuario factory, whose rows refer to this profile.
    Run("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('GERENTE', 'Gerente')");
  }
};

TEST_F(BusinessObjectWriteTest, UpdateAndDeleteOfAMissingRowAffectNothingAndKeepTheFlags) {
  for (const Kind& kind : kKinds) {
    // Nothing was inserted, so the row for key 42 is missing.
    const auto object = kind.make("42");
    object->SetModified(true);
    EXPECT_EQ(object->Update(Tx()), 0) << kind.name;
    // A factory-made object is empty, modified and not loaded, and the write of zero rows leaves
    // it that way.
    EXPECT_EQ(FlagsOf(*object), (Flags{true, true, false})) << kind.name << " after Update";
    EXPECT_EQ(object->Delete(Tx()), 0) << kind.name;
    EXPECT_EQ(FlagsOf(*object), (Flags{true, true, false})) << kind.name << " after Delete";
  }
}

TEST_F(BusinessObjectWriteTest, RefusedInsertRaisesAndKeepsTheFlags) {
  for (const Kind& kind : kKinds) {
    const auto first = kind.make("7");
    ASSERT_EQ(first->Insert(Tx()), 1) << kind.name;
    const auto duplicate = kind.make("7");
    // Loading the row just inserted and then inserting it again duplicates its key.
    ASSERT_EQ(duplicate->Load(Tx()), 1) << kind.name;
    duplicate->SetModified(true);
    EXPECT_THROW(duplicate->Insert(Tx()), fb::DbError) << kind.name;
    // The flags stay as Load left them, plus modified, after the database refuses the insert.
    EXPECT_EQ(FlagsOf(*duplicate), (Flags{false, true, true})) << kind.name;
  }
}

TEST_F(BusinessObjectWriteTest, UserWithATakenLoginIsRefused) {
  // kKinds[2] builds a TUsuario with login "u1". The second user reuses that login under another
  // code.
  const auto first = kKinds[2].make("1");
  ASSERT_EQ(first->Insert(Tx()), 1);
  TUsuario second;
  second.SetCodigo("U2");
  second.SetLogin("u1");
  second.SetPass("clave");
  EXPECT_THROW(second.Insert(Tx()), fb::DbError);
  // The refused insert leaves the flags of a fresh object.
  EXPECT_EQ(FlagsOf(second), (Flags{true, false, false}));
}

}  // namespace
}  // namespace ovisto
