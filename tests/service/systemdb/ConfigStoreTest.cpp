/*
 * Tests the configuration helpers and the store that keeps options as rows of the CONFIG table in
 * a scratch database. SplitConfigPath and ParseConfigBoolean are checked as pure functions against
 * tables of cases. The fixture creates a database from the system creation script and opens a
 * TConfigStore on it before each TEST_F body runs. The tests cover case-insensitive lookup,
 * defaults for missing, unparsable or closed-store reads, all-or-nothing WriteAll, and reads that
 * see rows written through another store on the same file.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/fb/Database.h"
#include "platform/fb/DbError.h"
#include "platform/fb/Statement.h"
#include "platform/fb/Transaction.h"
#include "service/systemdb/SystemDatabase.h"
#include "shared/systemdb/ConfigStore.h"
#include "tests/support/TempDbFolder.h"
#include "tests/support/TestDatabase.h"

namespace ovisto {
namespace {

// Only the last backslash splits, so a section may itself hold backslashes: A\\B\\C gives section
// A\\B and option C. With no backslash the whole path is the option and the section is empty.
TEST(ConfigPathTest, SplitsAtTheLastBackslash) {
  struct Case {
    const char* path;
    const char* section;
    const char* option;
  };
  const Case cases[] = {
      {"Server\\Puerto", "Server", "Puerto"},
      {"A\\B\\C", "A\\B", "C"},
      {"Puerto", "", "Puerto"},
      {"Server\\", "Server", ""},
  };
  for (const Case& c : cases) {
    const ConfigPath parts = SplitConfigPath(c.path);
    // Streaming the path onto each expectation names the failing case in the test output.
    EXPECT_EQ(parts.section, c.section) << c.path;
    EXPECT_EQ(parts.option, c.option) << c.path;
  }
}

TEST(ConfigBooleanTest, TextsTable) {
  struct Case {
    const char* text;
    std::optional<bool> value;
  };
  // Accepted words match regardless of case and surrounding spaces, so " n " is false. Digits,
  // empty text and longer words such as TRUEX give no value, and callers then fall back to their
  // default.
  const Case cases[] = {
      {"TRUE", true},       {"true", true},          {"Yes", true},       {"Y", true},
      {"y", true},          {"FALSE", false},        {"no", false},       {"N", false},
      {" n ", false},       {"", std::nullopt},      {"1", std::nullopt}, {"0", std::nullopt},
      {"si", std::nullopt}, {"TRUEX", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseConfigBoolean(c.text), c.value) << '"' << c.text << '"';
}

class ConfigStoreTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so folder_ exists before name_ creates config.fdb in
  // it, and name_ is set before the body opens store_ on that file.
  ConfigStoreTest()
      : name_(testing::CreateTestDatabase(folder_, "config.fdb",
                                          std::string(SystemDatabaseCreationScript()))),
        store_(testing::LocalServerSettings()) {
    store_.Open(name_);
  }

  testing::TempDbFolder folder_;
  std::string name_;
  TConfigStore store_;
};

// WriteBoolean stores the text TRUE, as the ReadString of server\\DEBUG shows.
TEST_F(ConfigStoreTest, ReadsAndWritesTable) {
  store_.WriteString("Server\\Puerto", "9443");
  store_.WriteBoolean("Server\\Debug", true);
  store_.WriteString("DynDns\\Usuario", "Núñez");
  store_.WriteString("Flags\\Yes", "Y");
  store_.WriteString("Flags\\No", "no");
  store_.WriteString("Flags\\Empty", "");
  store_.WriteString("Numbers\\Abc", "abc");
  store_.WriteString("Numbers\\Fraction", "12.5");
  store_.WriteInteger("Numbers\\Negative", -42);

  EXPECT_EQ(store_.ReadInteger("Server\\Puerto", 8086), 9443);
  // Lookup ignores the case of both section and option, so SERVER\\puerto finds the row written as
  // Server\\Puerto.
  EXPECT_EQ(store_.ReadInteger("SERVER\\puerto", 8086), 9443);
  EXPECT_EQ(ReadServerPuerto(store_), 9443);
  EXPECT_TRUE(ReadServerDebug(store_));
  EXPECT_EQ(store_.ReadString("server\\DEBUG", "?"), "TRUE");
  EXPECT_EQ(store_.ReadString("dyndns\\usuario", "?"), "Núñez");
  EXPECT_TRUE(store_.ReadBoolean("Flags\\Yes", false));
  EXPECT_FALSE(store_.ReadBoolean("Flags\\No", true));
  // An empty stored value parses to no boolean, so ReadBoolean returns whichever default it is
  // given, while ReadString still returns the empty text.
  EXPECT_TRUE(store_.ReadBoolean("Flags\\Empty", true));
  EXPECT_FALSE(store_.ReadBoolean("Flags\\Empty", false));
  EXPECT_EQ(store_.ReadString("Flags\\Empty", "?"), "");
  // Values that are not whole numbers, such as abc or 12.5, give the default 7, while a negative
  // integer reads back as written.
  EXPECT_EQ(store_.ReadInteger("Numbers\\Abc", 7), 7);
  EXPECT_EQ(store_.ReadInteger("Numbers\\Fraction", 7), 7);
  EXPECT_EQ(store_.ReadInteger("Numbers\\Negative", 7), -42);
  EXPECT_EQ(store_.ReadString("Numbers\\Missing", "fallback"), "fallback");
  EXPECT_TRUE(store_.ReadBoolean("Missing\\Flag", true));
}

// A second write whose path differs only in case updates the existing row. The value becomes 9443,
// but section and option keep the case of the first write, Server and Puerto.
TEST_F(ConfigStoreTest, WriteOverACaseVariantKeepsOneRowWithItsCase) {
  store_.WriteInteger("Server\\Puerto", 8443);
  store_.WriteInteger("SERVER\\PUERTO", 9443);
  EXPECT_EQ(store_.ReadInteger("server\\puerto", 0), 9443);
  // A separate attachment reads the table directly, so the row count and the stored case are
  // checked without going through the store.
  auto database = fb::Database::Attach(name_, testing::LocalServerSettings());
  fb::Transaction transaction(database, {.readOnly = true});
  fb::Statement select(transaction, "SELECT SECTION, OPTIONNAME, OPTIONVALUE FROM CONFIG");
  select.Execute();
  ASSERT_TRUE(select.Fetch());
  EXPECT_EQ(select[0].AsString(), "Server");
  EXPECT_EQ(select[1].AsString(), "Puerto");
  EXPECT_EQ(select[2].AsString(), "9443");
  // The second Fetch returning false proves that the case variant added no row.
  EXPECT_FALSE(select.Fetch());
}

// ReadServerPuerto and ReadServerDebug give 8086 and false when the option is absent. After Close
// they return the default even though a value was written, and a write on the closed store throws
// std::logic_error.
TEST_F(ConfigStoreTest, ServiceSettingsDefaultWhenMissingOrClosed) {
  EXPECT_EQ(ReadServerPuerto(store_), 8086);
  EXPECT_FALSE(ReadServerDebug(store_));
  store_.WriteBoolean("Server\\Debug", true);
  store_.Close();
  EXPECT_FALSE(store_.IsOpen());
  EXPECT_FALSE(ReadServerDebug(store_));
  EXPECT_THROW(store_.WriteBoolean("Server\\Debug", false), std::logic_error);
}

TEST_F(ConfigStoreTest, WriteAllWritesEveryEntryOrNone) {
  store_.WriteString("Server\\Puerto", "8086");
  // The third value is longer than a row holds: the whole write is refused.
  EXPECT_THROW(store_.WriteAll({{"Server\\Puerto", "9443"},
                                {"NoIp\\Host", "casa.example.net"},
                                {"NoIp\\User", std::string(600, 'u')}}),
               fb::DbError);
  // The earlier 8086 survives and no NoIp row exists, so the entries written before the failing
  // one were rolled back with it.
  EXPECT_EQ(ReadServerPuerto(store_), 8086);
  EXPECT_EQ(store_.ReadString("NoIp\\Host", "none"), "none");

  store_.WriteAll({{"Server\\Puerto", "9443"}, {"NoIp\\Host", "casa.example.net"}});
  EXPECT_EQ(ReadServerPuerto(store_), 9443);
  EXPECT_EQ(store_.ReadString("NoIp\\Host", "none"), "casa.example.net");
}

TEST_F(ConfigStoreTest, ReadsSeeRowsWrittenByAnotherConnection) {
  // No transaction stays open between reads: a row the console writes is seen at once.
  EXPECT_FALSE(ReadServerDebug(store_));
  // A second TConfigStore on the same file writes through its own connection, and store_ sees the
  // value on its next read without reopening.
  TConfigStore console(testing::LocalServerSettings());
  console.Open(name_);
  console.WriteBoolean("Server\\Debug", true);
  EXPECT_TRUE(ReadServerDebug(store_));
}

// When Open throws, the store stays closed and the service readers still return their defaults
// instead of failing.
TEST(ConfigStoreOpenTest, OpenOnAMissingDatabaseThrowsAndReadsGiveDefaults) {
  testing::TempDbFolder folder;
  TConfigStore store(testing::LocalServerSettings());
  EXPECT_THROW(store.Open(testing::LocalServerPath(folder, "missing.fdb")), fb::DbError);
  EXPECT_FALSE(store.IsOpen());
  EXPECT_EQ(ReadServerPuerto(store), 8086);
}

}  // namespace
}  // namespace ovisto
