/*
 * Tests TPerfil and TUsuario against the PERFIL and USUARIO tables. A user loads with only its
 * profile's code, and its profile may be NULL. A user without a profile can be inserted but not
 * updated. Each password a user object writes is stored as a hash. LoadFromDataSet needs seven
 * text columns but not the profile. Clear behaves differently for each type, and a profile
 * supports insert, load, update and delete. The fixture seeds two profiles and two users straight
 * through SQL, so their passwords are plain text.
 */
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "shared/business/Profile.h"
#include "shared/business/User.h"
#include "shared/security/PasswordHash.h"
#include "tests/shared/business/BusinessObjectFlags.h"
#include "tests/shared/business/SystemTablesTest.h"

namespace ovisto {
namespace {

class PerfilUsuarioTest : public testing::SystemTablesTest {
 protected:
  void SetUp() override {
    SystemTablesTest::SetUp();
    Run("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('GERENTE', 'Gerente')");
    Run("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('CAJA', 'Caja')");
    // ADMIN fills every column. SINPERF sets only code, login and password, so NOMBRE and PERFIL_
    // are NULL.
    Run("INSERT INTO USUARIO (USUARIO_, NOMBRE, LOGIN, PASS, NOMBRE_COMPLETO, EMAIL, EMAILCC, PERFIL_) "
        "VALUES ('ADMIN', 'Administrador', 'admin', 'tulip', 'Ana Ruiz', 'ana@x.es', 'b@x.es', 'GERENTE')");
    Run("INSERT INTO USUARIO (USUARIO_, LOGIN, PASS) VALUES ('SINPERF', 'sinperf', 'clave')");
  }

  // Fills `user` from the first row of `sql` as the login check does.
  void LoadFromSelect(TUsuario& user, const std::string& sql) {
    fb::Statement query(Tx(), sql);
    query.Execute();
    // In a void helper, a failed ASSERT returns only from the helper, so the calling test goes on
    // running.
    ASSERT_TRUE(query.Fetch()) << sql;
    user.LoadFromDataSet(query);
  }
};

TEST_F(PerfilUsuarioTest, UserLoadsWithTheCodeOfItsProfile) {
  TUsuario user;
  // The profile name set here is gone after Load (checked at 618), so Load resets the profile.
  user.GetPerfil().SetNombre("previo");
  user.SetCodigo("ADMIN");
  ASSERT_EQ(user.Load(Tx()), 1);
  EXPECT_EQ(user.GetCodigo(), "ADMIN");
  EXPECT_EQ(user.GetNombre(), "Administrador");
  EXPECT_EQ(user.GetLogin(), "admin");
  // The password loads exactly as stored, which is plain text here because the seed wrote it
  // directly.
  EXPECT_EQ(user.GetPass(), "tulip");
  EXPECT_EQ(user.GetNombreCompleto(), "Ana Ruiz");
  EXPECT_EQ(user.GetEmail(), "ana@x.es");
  EXPECT_EQ(user.GetEmailCC(), "b@x.es");
  EXPECT_EQ(FlagsOf(user), (Flags{false, false, true}));
  // The profile carries only its code and the flags of a cleared profile.
  EXPECT_EQ(user.GetPerfil().GetCodigo(), "GERENTE");
  EXPECT_EQ(user.GetPerfil().GetNombre(), "");
  EXPECT_EQ(FlagsOf(user.GetPerfil()), (Flags{true, false, false}));

  // Loading the profile itself fetches its name.
  ASSERT_EQ(user.GetPerfil().Load(Tx()), 1);
  EXPECT_EQ(user.GetPerfil().GetNombre(), "Gerente");
}

TEST_F(PerfilUsuarioTest, UserWithoutProfileLoadsInsertsAsNullAndCannotBeUpdated) {
  TUsuario user;
  user.SetCodigo("SINPERF");
  ASSERT_EQ(user.Load(Tx()), 1);
  EXPECT_EQ(user.GetPerfil().GetCodigo(), "");
  EXPECT_EQ(user.GetNombre(), "");  // NULL reads as empty

  user.SetModified(true);
  user.SetNombre("Cambiado");
  // Update refuses with a runtime_error before writing: NOMBRE is still NULL in the table and the
  // flags are unchanged.
  try {
    user.Update(Tx());
    FAIL() << "update without a profile succeeded";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Debe seleccionar un perfil");
  }
  EXPECT_EQ(FlagsOf(user), (Flags{false, true, true}));
  EXPECT_EQ(Scalar("SELECT NOMBRE FROM USUARIO WHERE USUARIO_ = 'SINPERF'"), std::nullopt);

  // A new code and login make the insert distinct. Insert needs no profile: PERFIL_ is stored as
  // NULL and the changed name is written.
  user.SetCodigo("NUEVO");
  user.SetLogin("nuevo");
  ASSERT_EQ(user.Insert(Tx()), 1);
  EXPECT_EQ(Scalar("SELECT PERFIL_ FROM USUARIO WHERE USUARIO_ = 'NUEVO'"), std::nullopt);
  EXPECT_EQ(Scalar("SELECT NOMBRE FROM USUARIO WHERE USUARIO_ = 'NUEVO'"), "Cambiado");
}

TEST_F(PerfilUsuarioTest, UserUpdateAndDeleteWriteTheRow) {
  TUsuario user;
  user.SetCodigo("ADMIN");
  ASSERT_EQ(user.Load(Tx()), 1);
  user.SetEmail("otra@x.es");
  // The quote checks that the password is written as a value. VerifyPassword is used because only
  // a hash is stored.
  user.SetPass("n'ueva");
  // Changing the profile code is enough to move the user to another profile.
  user.GetPerfil().SetCodigo("CAJA");
  user.SetModified(true);
  ASSERT_EQ(user.Update(Tx()), 1);
  EXPECT_EQ(FlagsOf(user), (Flags{false, false, true}));
  EXPECT_EQ(Scalar("SELECT EMAIL || '|' || PERFIL_ FROM USUARIO WHERE USUARIO_ = 'ADMIN'"),
            "otra@x.es|CAJA");
  EXPECT_TRUE(
      VerifyPassword("n'ueva", *Scalar("SELECT PASS FROM USUARIO WHERE USUARIO_ = 'ADMIN'")));

  ASSERT_EQ(user.Delete(Tx()), 1);
  EXPECT_EQ(FlagsOf(user), (Flags{false, false, false}));
  // Scalar returns the count as text.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM USUARIO WHERE USUARIO_ = 'ADMIN'"), "0");
}

// Every writer of USUARIO stores a hash: what the user object writes is the hash of the password
// it was given, or the given value itself when that already is a hash (a row loaded and written
// back); the object then carries what was stored.
TEST_F(PerfilUsuarioTest, UserInsertAndUpdateStoreAHashOfThePassword) {
  // A hash made outside the object is seeded directly, so writing a value that already is a hash
  // can be checked.
  const std::string existing = HashPassword("previa", 1000);
  Run("INSERT INTO USUARIO (USUARIO_, LOGIN, PASS, PERFIL_) VALUES ('HASHED', 'hashed', '" +
      existing + "', 'CAJA')");
  struct Case {
    const char* what;
    const char* code;
    bool insert;
    std::optional<std::string> pass;  // none: the loaded value is written back
    std::string verifies;             // the password the stored hash is of
    std::optional<std::string> kept;  // the stored value when it must be this one exactly
  };
  // Plain, non-ASCII and empty passwords are hashed. A value that already is a hash is stored
  // unchanged. Without SetPass, the loaded value is written back: HASHED keeps its hash, while
  // SINPERF's plain "clave" is hashed on update.
  const Case cases[] = {
      {"insert, plain password", "N1", true, "clave", "clave", std::nullopt},
      {"insert, non-ASCII password", "N2", true, "contraseña", "contraseña", std::nullopt},
      {"insert, empty password", "N3", true, "", "", std::nullopt},
      {"insert, a hash already", "N4", true, existing, "previa", existing},
      {"update, plain password", "ADMIN", false, "n'ueva", "n'ueva", std::nullopt},
      {"update, a hash already", "ADMIN", false, existing, "previa", existing},
      {"update, loaded hash written back", "HASHED", false, std::nullopt, "previa", existing},
      {"update, loaded plain text written back", "SINPERF", false, std::nullopt, "clave",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TUsuario user;
    user.SetCodigo(c.code);
    if (c.insert) {
      // The login equals the code, so each inserted user has a distinct login.
      user.SetLogin(c.code);
    } else {
      ASSERT_EQ(user.Load(Tx()), 1);
      // Update needs a profile, and SINPERF has none after Load.
      user.GetPerfil().SetCodigo("CAJA");
    }
    if (c.pass) user.SetPass(*c.pass);
    ASSERT_EQ(c.insert ? user.Insert(Tx()) : user.Update(Tx()), 1);
    const std::optional<std::string> stored =
        Scalar("SELECT PASS FROM USUARIO WHERE USUARIO_ = '" + std::string(c.code) + "'");
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(IsPasswordHash(*stored)) << *stored;
    EXPECT_TRUE(VerifyPassword(c.verifies, *stored));
    if (c.kept) {
      EXPECT_EQ(*stored, *c.kept);
    }
    // After the write, the object holds the stored value rather than the text it was given.
    EXPECT_EQ(user.GetPass(), *stored);
  }
}

// LoadFromDataSet reads the seven texts. With no PERFIL_ column, the profile code becomes empty,
// so "PREVIO" is replaced.
TEST_F(PerfilUsuarioTest, UserLoadFromDataSetNeedsTheSevenTextsButNotTheProfile) {
  TUsuario user;
  user.GetPerfil().SetCodigo("PREVIO");
  LoadFromSelect(
      user,
      "SELECT USUARIO_, NOMBRE, LOGIN, PASS, NOMBRE_COMPLETO, EMAIL, EMAILCC FROM USUARIO "
      "WHERE USUARIO_ = 'ADMIN'");
  EXPECT_EQ(user.GetLogin(), "admin");
  EXPECT_EQ(user.GetPerfil().GetCodigo(), "");
  EXPECT_EQ(FlagsOf(user), (Flags{false, false, true}));

  TUsuario withoutEmail;
  fb::Statement query(
      Tx(), "SELECT USUARIO_, NOMBRE, LOGIN, PASS, NOMBRE_COMPLETO, EMAILCC, PERFIL_ FROM USUARIO");
  query.Execute();
  ASSERT_TRUE(query.Fetch());
  // Without the EMAIL column the load throws, and the user keeps the flags of a fresh object.
  EXPECT_THROW(withoutEmail.LoadFromDataSet(query), fb::DbError);
  EXPECT_EQ(FlagsOf(withoutEmail), (Flags{true, false, false}));
}

TEST_F(PerfilUsuarioTest, UserClearEmptiesTheTextsAndKeepsProfileAndFlags) {
  TUsuario user;
  user.SetCodigo("ADMIN");
  ASSERT_EQ(user.Load(Tx()), 1);
  user.SetModified(true);
  // Clear empties the seven texts, but the profile code and the flags survive, modified included.
  user.Clear();
  for (const std::string* text :
       {&user.GetCodigo(), &user.GetNombre(), &user.GetLogin(), &user.GetPass(),
        &user.GetNombreCompleto(), &user.GetEmail(), &user.GetEmailCC()}) {
    EXPECT_EQ(*text, "");
  }
  EXPECT_EQ(user.GetPerfil().GetCodigo(), "GERENTE");
  EXPECT_EQ(FlagsOf(user), (Flags{false, true, true}));
}

TEST_F(PerfilUsuarioTest, ProfileInsertLoadUpdateDelete) {
  TPerfil perfil;
  EXPECT_EQ(perfil.GetTableName(), "PERFIL");
  EXPECT_EQ(perfil.GetKeyFieldName(), "PERFIL_");
  EXPECT_EQ(perfil.GetKeyLength(), 8);
  // The permissions object refers back to the profile that owns it.
  EXPECT_EQ(&perfil.GetPermisos().GetPerfil(), &perfil);

  perfil.SetCodigo("SALA");
  perfil.SetNombre("Sala");
  ASSERT_EQ(perfil.Insert(Tx()), 1);
  EXPECT_EQ(FlagsOf(perfil), (Flags{false, false, false}));

  TPerfil read;
  read.SetCodigo("SALA");
  ASSERT_EQ(read.Load(Tx()), 1);
  EXPECT_EQ(read.GetNombre(), "Sala");
  EXPECT_EQ(FlagsOf(read), (Flags{false, false, true}));

  read.SetNombre("Sala y terraza");
  // No SetModified(true) is needed: Update writes the row anyway.
  ASSERT_EQ(read.Update(Tx()), 1);
  EXPECT_EQ(read.GetCodigo(), "SALA");
  EXPECT_EQ(Scalar("SELECT NOMBRE FROM PERFIL WHERE PERFIL_ = 'SALA'"), "Sala y terraza");

  ASSERT_EQ(read.Delete(Tx()), 1);
  EXPECT_EQ(FlagsOf(read), (Flags{false, false, false}));
  // Only the two seeded profiles remain.
  EXPECT_EQ(Count("PERFIL"), 2);

  read.SetModified(true);
  // Unlike the user and the connection, a profile's Clear resets the flags to those of a fresh
  // object.
  read.Clear();
  EXPECT_EQ(read.GetCodigo(), "");
  EXPECT_EQ(read.GetNombre(), "");
  EXPECT_EQ(FlagsOf(read), (Flags{true, false, false}));
}

// A missing key makes Load return 0 for both types and leaves values and flags alone. The user
// keeps its login and its profile code.
TEST_F(PerfilUsuarioTest, LoadOfAMissingKeyChangesNothing) {
  TPerfil perfil;
  perfil.SetCodigo("NOHAY");
  perfil.SetNombre("sin cambios");
  EXPECT_EQ(perfil.Load(Tx()), 0);
  EXPECT_EQ(perfil.GetNombre(), "sin cambios");
  EXPECT_EQ(FlagsOf(perfil), (Flags{true, false, false}));

  TUsuario user;
  user.SetCodigo("NOHAY");
  user.SetLogin("sin cambios");
  user.GetPerfil().SetCodigo("CAJA");
  EXPECT_EQ(user.Load(Tx()), 0);
  EXPECT_EQ(user.GetLogin(), "sin cambios");
  EXPECT_EQ(user.GetPerfil().GetCodigo(), "CAJA");
  EXPECT_EQ(FlagsOf(user), (Flags{true, false, false}));
}

}  // namespace
}  // namespace ovisto
