// The service's configuration dialog on a system database of its own: what it shows, what it
// writes (all or nothing), the No-IP password's stored form and the manual No-IP update.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "console/ConfigDialog.h"
#include "console/DataModule.h"
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/LoopbackHttpsHost.h"
#include "tests/support/TempDbFolder.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::console {
namespace {

using Rows = std::map<std::string, std::string>;  // "Section\Option" -> value

// The primary key on section and option name means each "Section\Option" key of Rows stands for at
// most one stored value; Make appends each test's own inserts and objects after this statement.
constexpr const char* kConfigTable =
    "CREATE TABLE CONFIG (SECTION VARCHAR(150) NOT NULL, OPTIONNAME VARCHAR(150) NOT NULL, "
    "OPTIONVALUE VARCHAR(500), CONSTRAINT PK_CONFIG PRIMARY KEY (SECTION, OPTIONNAME));\n";

// Each test calls Make before Dialog, because Dialog and Accept use data_, which only Make
// creates. Config then reads back whatever the dialog wrote.
class ConfigDialogTest : public ::testing::Test {
 protected:
  // A system database whose CONFIG holds `rows` (SQL inserts) and a data module on it whose
  // outside services are the loopback fake.
  void Make(const std::string& rows = "") {
    // Each call creates a new database file in dbFolder_, and MakeDataModule below names that same
    // folder as the system database's folder.
    database_ = ovisto::testing::CreateTestDatabase(dbFolder_, "OVISTO.SISTEMA.FDB",
                                                    std::string(kConfigTable) + rows);
    // Both outside services point at the one loopback host. The "/" route answers the public
    // address lookup, and the No-IP test later serves "/nic/update" on the same host.
    OutsideServices services;
    services.publicAddressUrl = host_.Url();
    services.noIpUrl = host_.Url();
    services.caFile = host_.CaFile().string();
    // The route is served before the data module exists, so the lookup that opening the dialog
    // starts finds an answer; the first test checks that ExternalIP becomes 203.0.113.7.
    host_.Serve("/", 200, R"({"ip":"203.0.113.7"})");
    // The service handle is passed as nullptr because these tests never look at the scripted
    // service controller.
    data_ = testing::MakeDataModule(folders_, nullptr, dbFolder_.Path(), services);
  }
  // Reads every CONFIG row into a map keyed "Section\Option". For example, ('Server', 'Puerto',
  // '8086') becomes "Server\Puerto" -> "8086". Comparing whole maps shows that nothing was
  // written, or exactly one given set.
  Rows Config() {
    Rows rows;
    for (const auto& row : ovisto::testing::QueryRows(
             database_, "SELECT SECTION, OPTIONNAME, OPTIONVALUE FROM CONFIG"))
      rows[row[0] + "\\" + row[1]] = row[2];
    return rows;
  }
  // Waits for the data module's tasks before returning, so the checks on fields and on ExternalIP
  // never race the lookup that construction started.
  std::unique_ptr<TFOvistoConfig> Dialog() {
    auto dialog = std::make_unique<TFOvistoConfig>(*data_);
    data_->WaitForTasks();  // the lookup the loading started
    return dialog;
  }
  // Presses "Aceptar" on the open dialog; the boxes it shows are answered and kept.
  std::vector<QString> Accept(TFOvistoConfig& dialog) {
    // Created before the trigger, with no answers given, so each box the save shows gets Ok and
    // its text is kept.
    testing::MessageBoxAnswers boxes;
    dialog.show();
    dialog.acAccept->trigger();
    // Stops once the dialog is closed (a save went through) or a box has appeared (a save was
    // refused). The result is ignored, so a timeout shows up as an empty list with the dialog
    // still open.
    testing::ProcessEventsUntil([&] { return !dialog.isVisible() || !boxes.Texts().empty(); },
                                std::chrono::seconds(5));
    return boxes.Texts();
  }

  testing::TestFolders folders_;
  ovisto::testing::LoopbackHttpsHost host_{folders_.Temp()};
  ovisto::testing::TempDbFolder dbFolder_;
  std::string database_;
  std::unique_ptr<TOvistoData> data_;
};

// With an empty CONFIG the dialog shows its defaults. Accept and Refresh stay disabled until a
// field changes, Refresh puts the loaded values back, and the table is never written.
TEST_F(ConfigDialogTest, AnEmptyConfigurationShowsTheDefaultsAndNothingToSave) {
  Make();
  const auto dialog = Dialog();
  EXPECT_EQ(dialog->windowTitle(), "Ovisto - Configuración");
  EXPECT_EQ(dialog->size(), QSize(600, 450));
  EXPECT_EQ(dialog->edHttpPort->text(), "8086");
  EXPECT_EQ(dialog->edMaxMem->text(), "2000");
  EXPECT_TRUE(dialog->cbhttps->isChecked());
  EXPECT_TRUE(dialog->cbhttps->isHidden());
  EXPECT_FALSE(dialog->cbnoip->isChecked());
  for (const QLineEdit* edit : {dialog->ednoipHost, dialog->ednoipUsuario, dialog->ednoipPassword})
    EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_FALSE(dialog->acAccept->isEnabled());
  EXPECT_FALSE(dialog->acRefresh->isEnabled());
  EXPECT_FALSE(dialog->pnGeneral->isHidden());
  EXPECT_TRUE(dialog->pnNoIp->isHidden());
  EXPECT_EQ(data_->ExternalIP(), "203.0.113.7") << "loading looks the public address up";

  // Selecting the second tree entry hides the general panel and shows the No-IP panel, so the
  // tree's current item decides which panel is visible.
  dialog->tvOpciones->setCurrentItem(dialog->tvOpciones->topLevelItem(1));
  EXPECT_TRUE(dialog->pnGeneral->isHidden());
  EXPECT_FALSE(dialog->pnNoIp->isHidden());
  // Changing any field enables both actions. Refresh then reloads "2000" and disables Accept
  // again.
  dialog->edMaxMem->setText("2001");
  EXPECT_TRUE(dialog->acAccept->isEnabled());
  EXPECT_TRUE(dialog->acRefresh->isEnabled());
  dialog->acRefresh->trigger();
  EXPECT_EQ(dialog->edMaxMem->text(), "2000");
  EXPECT_FALSE(dialog->acAccept->isEnabled());
  EXPECT_TRUE(Config().empty()) << "nothing written";
}

// Server\Debug has no field in the dialog, yet it appears in the expected rows after the save, so
// saving must keep it.
TEST_F(ConfigDialogTest, SavedSettingsComeBackAndTheDebugSwitchSurvives) {
  Make("INSERT INTO CONFIG VALUES ('Server', 'Debug', 'TRUE');\n");
  {
    const auto dialog = Dialog();
    dialog->edHttpPort->setText("9443");
    dialog->edMaxMem->setText("4096");
    dialog->cbnoip->click();
    dialog->ednoipHost->setText("casa.ddns.net");
    dialog->ednoipUsuario->setText("usuario@correo.es");
    dialog->ednoipPassword->setText("p@ss/wörd");
    EXPECT_TRUE(Accept(*dialog).empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
  }
  // The sealed password is not a fixed string, so only its "enc1:" prefix and the absence of the
  // plain text are checked. It is then removed before the other rows are compared.
  Rows rows = Config();
  const std::string pass = rows["NoIp\\Pass"];
  EXPECT_TRUE(pass.starts_with("enc1:")) << pass;
  EXPECT_EQ(pass.find("p@ss"), std::string::npos);
  rows.erase("NoIp\\Pass");
  // Server\HTTPS is never touched, but it is written as TRUE: the hidden checkbox's default is
  // saved along with the edited values.
  EXPECT_EQ(rows, (Rows{{"Server\\Puerto", "9443"},
                        {"Server\\HTTPS", "TRUE"},
                        {"Server\\MaxMem", "4096"},
                        {"Server\\Debug", "TRUE"},
                        {"NoIp\\Habilitado", "TRUE"},
                        {"NoIp\\Host", "casa.ddns.net"},
                        {"NoIp\\User", "usuario@correo.es"}}));

  // A second dialog on the same data module shows the saved values, with the password unsealed
  // back to its plain text, and has no pending changes.
  const auto again = Dialog();
  EXPECT_EQ(again->edHttpPort->text(), "9443");
  EXPECT_EQ(again->edMaxMem->text(), "4096");
  EXPECT_TRUE(again->cbnoip->isChecked());
  EXPECT_EQ(again->ednoipHost->text(), "casa.ddns.net");
  EXPECT_EQ(again->ednoipUsuario->text(), "usuario@correo.es");
  EXPECT_EQ(again->ednoipPassword->text(), "p@ss/wörd");
  EXPECT_FALSE(again->acAccept->isEnabled());
}

// The trigger rejects only a 'User' row whose value is 'rechazado', so in the last case the
// database itself refuses one row of an otherwise valid save. The other cases fail the dialog's
// own range checks.
TEST_F(ConfigDialogTest, AFailedSaveWritesNothingAndKeepsTheDialogOpen) {
  Make(
      "INSERT INTO CONFIG VALUES ('Server', 'Puerto', '8086');\n"
      "INSERT INTO CONFIG VALUES ('NoIp', 'Host', 'antes.ddns.net');\n"
      "CREATE EXCEPTION E_USUARIO_NOIP 'usuario de No-IP no admitido';\n"
      "SET TERM ^ ;\n"
      "CREATE TRIGGER CONFIG_USUARIO FOR CONFIG BEFORE INSERT OR UPDATE AS\n"
      "BEGIN\n"
      "  IF (NEW.OPTIONNAME = 'User' AND NEW.OPTIONVALUE = 'rechazado') THEN\n"
      "    EXCEPTION E_USUARIO_NOIP;\n"
      "END^\n"
      "SET TERM ; ^\n");
  // Every case must leave the table equal to this snapshot. If Host had been written as
  // despues.ddns.net before the refused User row, the comparison would catch it.
  const Rows before = Config();
  struct Case {
    const char* name;
    QString port;
    QString memory;
    QString user;
    QString message;  // the start of what the operator is told
  };
  // The port must lie in 1..65535, so "", "0" and "70000" fail. The memory must lie in
  // 0..2147483647, so "2147483648", one past that limit, fails.
  const Case cases[] = {
      {"empty port", "", "2000", "ana",
       "El puerto del servidor debe ser un número entre 1 y 65535."},
      {"port out of range", "70000", "2000", "ana",
       "El puerto del servidor debe ser un número entre 1 y 65535."},
      {"port zero", "0", "2000", "ana",
       "El puerto del servidor debe ser un número entre 1 y 65535."},
      {"empty memory", "9443", "", "ana",
       "La memoria máxima debe ser un número entre 0 y 2147483647."},
      {"memory beyond 32 bits", "9443", "2147483648", "ana",
       "La memoria máxima debe ser un número entre 0 y 2147483647."},
      {"the database refuses one of the settings", "9443", "2000", "rechazado",
       "usuario de No-IP no admitido"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dialog = Dialog();
    dialog->ednoipHost->setText("despues.ddns.net");
    dialog->ednoipUsuario->setText(c.user);
    dialog->edHttpPort->setText(c.port);
    dialog->edMaxMem->setText(c.memory);
    const std::vector<QString> texts = Accept(*dialog);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains(c.message)) << texts[0].toStdString();
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    EXPECT_TRUE(dialog->acAccept->isEnabled()) << "the changes are still there to save";
    EXPECT_EQ(Config(), before) << "nothing written";
    dialog->hide();
  }
}

// A password in the older encoding is decoded for display. It is written back in sealed form on
// the next save, even though only the host was edited.
TEST_F(ConfigDialogTest, AnOlderPasswordIsShownAndStoredSealedAtTheNextSave) {
  // "abcde" uuencoded, as earlier versions of the console stored it.
  Make("INSERT INTO CONFIG VALUES ('NoIp', 'Pass', '%86)C9&4 ');\n");
  const auto dialog = Dialog();
  EXPECT_EQ(dialog->ednoipPassword->text(), "abcde");
  dialog->ednoipHost->setText("casa.ddns.net");
  EXPECT_TRUE(Accept(*dialog).empty());
  const std::string pass = Config()["NoIp\\Pass"];
  EXPECT_TRUE(pass.starts_with("enc1:")) << pass;
  // Reveal uses the data module's own key, which shows that the stored value seals the same text
  // under this account.
  EXPECT_EQ(data_->NoIpPassword().Reveal(pass), "abcde");
}

// A different key file seals the password, so the data module cannot open it. The field stays
// empty, and the stored value stays as it is until a new password is typed.
TEST_F(ConfigDialogTest, APasswordThisAccountCannotOpenIsKeptUntilANewOneIsTyped) {
  const TPasswordProtection otherAccount(folders_.Temp() / "other.key", "NoIp\\Pass");
  const std::string sealed = otherAccount.Protect("de otra cuenta");
  Make("INSERT INTO CONFIG VALUES ('NoIp', 'Pass', '" + sealed + "');\n");
  {
    const auto dialog = Dialog();
    EXPECT_TRUE(dialog->ednoipPassword->text().isEmpty());
    dialog->edHttpPort->setText("9443");
    EXPECT_TRUE(Accept(*dialog).empty());
  }
  EXPECT_EQ(Config()["NoIp\\Pass"], sealed) << "not overwritten with an empty password";
  {
    const auto dialog = Dialog();
    // The new password is typed as key events on the focused field, the way an operator would
    // enter it.
    dialog->ednoipPassword->setFocus();
    QTest::keyClicks(dialog->ednoipPassword, "nueva");
    EXPECT_TRUE(Accept(*dialog).empty());
  }
  EXPECT_EQ(data_->NoIpPassword().Reveal(Config()["NoIp\\Pass"]), "nueva");
}

// Each click sends one update to the loopback No-IP route and shows a message built from the
// answer: "good" and "nochg" give success texts, and 401 gives the status and the body.
TEST_F(ConfigDialogTest, UpdateNowShowsNoIpsAnswer) {
  Make();
  const auto dialog = Dialog();
  dialog->tvOpciones->setCurrentItem(dialog->tvOpciones->topLevelItem(1));
  dialog->ednoipHost->setText("casa.ddns.net");
  dialog->ednoipUsuario->setText("usuario@correo.es");
  dialog->ednoipPassword->setText("p@ss/word:1");
  dialog->show();
  struct Case {
    int status;
    const char* body;
    QString message;
  };
  const Case cases[] = {
      {200, "good 198.51.100.4", "Servidor No-ip actualizado: La IP ha cambiado a 198.51.100.4"},
      {200, "nochg 198.51.100.4", "Servidor No-ip actualizado: La IP no ha cambiado."},
      {401, "badauth", "Error actualizando ip: HTTP 401: badauth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Each case serves its own status and body on "/nic/update" before the button is clicked.
    host_.Serve("/nic/update", c.status, c.body);
    testing::MessageBoxAnswers boxes;
    dialog->btnoip->click();
    // The button is disabled as soon as it is clicked and is enabled again once the answer's box
    // is shown, so the update runs while the event loop keeps turning.
    EXPECT_FALSE(dialog->btnoip->isEnabled()) << "one update at a time";
    ASSERT_TRUE(testing::ProcessEventsUntil([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts().front(), c.message);
    EXPECT_EQ(boxes.Boxes().front().caption, "OvistoGUI");
    EXPECT_TRUE(dialog->btnoip->isEnabled());
  }
  EXPECT_TRUE(host_.LastRequest().starts_with(
      "GET /nic/update?hostname=casa.ddns.net&myip=198.51.100.4 HTTP/1.1"))
      << host_.LastRequest();
  EXPECT_TRUE(Config().empty()) << "the update writes nothing";

#ifdef OVISTO_SCREENSHOT_DIR
  // Built only when OVISTO_SCREENSHOT_DIR is defined. It saves an image of the No-IP panel, then
  // one of the general panel.
  std::filesystem::create_directories(OVISTO_SCREENSHOT_DIR);
  dialog->grab().save(QString(OVISTO_SCREENSHOT_DIR) + "/config-noip.png");
  dialog->tvOpciones->setCurrentItem(dialog->tvOpciones->topLevelItem(0));
  dialog->grab().save(QString(OVISTO_SCREENSHOT_DIR) + "/config-dialog.png");
#endif
}

}  // namespace
}  // namespace ovisto::console
