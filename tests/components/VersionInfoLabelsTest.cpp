/*
 * Checks the version-info labels, each of which shows one value from a TVersionInfoSource and
 * refreshes when the source changes or is destroyed. FakeVersionSource answers QueryStringValue
 * from a map and can be switched off. It records every message it receives before passing it on to
 * the base class. The tests cover the value each label kind reads, the hints shown while
 * designing, detaching when a label moves to another source or is destroyed, and following the
 * program's own version reader.
 */
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "components/SharedServices.h"
#include "components/VersionInfoLabels.h"
#include "shared/version/VersionInfoReader.h"

namespace ovisto::components {
namespace {

// A version source whose values the test sets; it records the messages it receives.
class FakeVersionSource : public TVersionInfoSource {
 public:
  std::map<QString, QString> values;
  bool enabled = true;
  std::vector<std::uint32_t> messages;

  QString QueryStringValue(const QString& name) const override {
    const auto found = values.find(name);
    // A disabled source answers every name with an empty string, just as it does for an unknown
    // name.
    return enabled && found != values.end() ? found->second : QString();
  }
  void Dispatch(const TCMVersionInfoUi& message) override {
    messages.push_back(message.Msg);
    // The message is only recorded here; the base class still handles it as usual.
    TVersionInfoSource::Dispatch(message);
  }
  void Change(bool enable) {
    enabled = enable;
    // DoChanged makes the attached labels query their values again.
    DoChanged();
  }
};

TEST(VersionInfoLabels, EachLabelShowsItsValue) {
  FakeVersionSource source;
  source.values = {{"Comments", "c"},          {"CompanyName", "Corvane & Cía"},
                   {"FileDescription", "fd"},  {"FileVersion", "3.0.0.12"},
                   {"InternalName", "in"},     {"LegalCopyright", "©"},
                   {"LegalTrademarks", "tm"},  {"OriginalFileName", "OvistoGUI"},
                   {"ProductName", "Ovisto"},  {"ProductVersion", "3.0.0.4"},
                   {"BDMinVersion", "9.0.6.0"}};
  std::vector<std::unique_ptr<TCustomVersionInfoLabel>> labels;
  labels.push_back(std::make_unique<TVersionInfoCommentsLabel>());
  labels.push_back(std::make_unique<TVersionInfoCompanyNameLabel>());
  labels.push_back(std::make_unique<TVersionInfoFileDescriptionLabel>());
  labels.push_back(std::make_unique<TVersionInfoFileVersionLabel>());
  labels.push_back(std::make_unique<TVersionInfoInternalNameLabel>());
  labels.push_back(std::make_unique<TVersionInfoLegalCopyrightLabel>());
  labels.push_back(std::make_unique<TVersionInfoLegalTrademarksLabel>());
  labels.push_back(std::make_unique<TVersionInfoOriginalFileNameLabel>());
  labels.push_back(std::make_unique<TVersionInfoProductNameLabel>());
  labels.push_back(std::make_unique<TVersionInfoProductVersionLabel>());
  auto generic = std::make_unique<TVersionInfoGenericLabel>();
  // The generic label reads whatever entry name is set, here one outside the standard set.
  generic->SetStringEntry("BDMinVersion");
  labels.push_back(std::move(generic));
  const QStringList expected = {"c",  "Corvane & Cía", "fd",     "3.0.0.12", "in",     "©",
                                "tm", "OvistoGUI",     "Ovisto", "3.0.0.4",  "9.0.6.0"};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(i);
    // The caption set beforehand is replaced by the source value once the source is attached.
    labels[i]->SetCaption("nunca");
    labels[i]->SetVersionInfo(&source);
    EXPECT_EQ(labels[i]->text(), expected[static_cast<qsizetype>(i)]);
  }
  EXPECT_EQ(labels[1]->textFormat(), Qt::PlainText);  // the ampersand is shown as it is
}

TEST(VersionInfoLabels, MissingDataShowsNothingAtRunTimeAndAHintWhileDesigning) {
  FakeVersionSource source;
  source.values = {{"ProductVersion", "3.0.0.4"}};
  TVersionInfoProductVersionLabel label;
  TVersionInfoGenericLabel generic;
  // Without a source, the label is empty at run time.
  EXPECT_EQ(label.text(), "");
  label.SetDesigning(true);
  EXPECT_EQ(label.text(), "(Assign VersionInfo property)");
  label.SetVersionInfo(&source);
  generic.SetVersionInfo(&source);
  EXPECT_EQ(label.text(), "3.0.0.4");
  // A generic label without an entry name shows this hint even outside design mode and with a
  // source attached.
  EXPECT_EQ(generic.text(), "(Undefined generic entry)");

  source.Change(false);
  // A disabled source shows a no-data hint while designing; at run time the same state shows
  // nothing.
  EXPECT_EQ(label.text(), "(No VersionInfo data)");
  label.SetDesigning(false);
  EXPECT_EQ(label.text(), "");
  EXPECT_EQ(generic.text(), "(Undefined generic entry)");
  source.Change(true);
  EXPECT_EQ(label.text(), "3.0.0.4");
}

TEST(VersionInfoLabels, AttachDetachAndRemovalFollowTheSource) {
  FakeVersionSource first;
  first.values = {{"ProductName", "Uno"}};
  auto second = std::make_unique<FakeVersionSource>();
  second->values = {{"ProductName", "Dos"}};
  TVersionInfoProductNameLabel label;
  label.SetVersionInfo(&first);
  label.SetVersionInfo(&first);  // the same source again: no message
  EXPECT_EQ(first.messages, (std::vector<std::uint32_t>{CM_VERSIONINFOUIATTACH}));

  label.SetVersionInfo(second.get());
  EXPECT_EQ(first.messages,
            (std::vector<std::uint32_t>{CM_VERSIONINFOUIATTACH, CM_VERSIONINFOUIDETACH}));
  // Moving to another source sends a detach to the old one and removes the label from its list.
  EXPECT_TRUE(first.AttachedLabels().empty());
  EXPECT_EQ(label.text(), "Dos");
  first.values["ProductName"] = "Uno cambiado";
  first.Change(true);  // no longer refreshes the label
  EXPECT_EQ(label.text(), "Dos");

  {
    TVersionInfoProductNameLabel shortLived;
    shortLived.SetVersionInfo(second.get());
    EXPECT_EQ(second->AttachedLabels().size(), 2u);
  }
  EXPECT_EQ(second->AttachedLabels().size(), 1u);  // a destroyed label is detached

  second.reset();  // the source goes first: the label forgets it
  EXPECT_EQ(label.VersionInfo(), nullptr);
  EXPECT_EQ(label.text(), "");
}

TEST(VersionInfoLabels, FollowTheProgramsVersionReader) {
  TAppVersionInfo reader;  // the running test program, built with ProductVersion 3.0.0.4
  TAppVersionInfoSource source(reader);
  TVersionInfoProductVersionLabel label;
  label.SetVersionInfo(&source);
  // The reader starts disabled, so nothing is shown until SetEnabled(true). The source passes each
  // enable change on to the label.
  EXPECT_EQ(label.text(), "");
  reader.SetEnabled(true);
  EXPECT_EQ(label.text(), "3.0.0.4");
  reader.SetEnabled(false);
  EXPECT_EQ(label.text(), "");
  label.SetDesigning(true);
  EXPECT_EQ(label.text(), "(No VersionInfo data)");
}

}  // namespace
}  // namespace ovisto::components
