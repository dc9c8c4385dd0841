/*
 * The tests check that TAppVersionInfo reads the version block embedded in a program file and
 * answers only while it is enabled and a block was found. Otherwise it answers empty strings and
 * zeros. They use two sample programs built with and without a block, plus damaged and non-program
 * files. Changes to the file name or to enabled reach attached UI elements first and then the
 * OnChange handler. Elements attach through direct calls or through Dispatch messages.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/version/VersionInfoReader.h"
#include "tests/support/TempFolder.h"

namespace ovisto {
namespace {

namespace fs = std::filesystem;

// Built by tests/shared/CMakeLists.txt: the same tiny program with and without a block.
constexpr const char* kSampleWithBlock = OVISTO_VERINFO_SAMPLE;
constexpr const char* kSampleWithoutBlock = OVISTO_PLAIN_SAMPLE;

TEST(AppVersionInfo, ReadsTheBlockEmbeddedInAProgramFile) {
  TAppVersionInfo reader;
  reader.SetFileName(kSampleWithBlock);
  reader.SetEnabled(true);
  // A file name alone is not enough: the reader answers only after SetEnabled(true).
  ASSERT_TRUE(reader.HasVersionInfo());

  const std::pair<const char*, const char*> values[] = {
      {"ProductVersion", "3.0.0.4"},
      {"FileVersion", "3.0.0.12"},
      {"BDSistemaVersion", "1.0.0.0"},
      {"BDMinVersion", "9.0.6.0"},
      {"ProductName", "Ovisto"},
      {"CompanyName", "Corvane Software"},
      {"LegalCopyright", "© Corvane; todos los derechos"},
      {"Comments", ""},
      {"NotInTheBlock", ""},
  };
  for (const auto& [name, value] : values) EXPECT_EQ(reader.QueryStringValue(name), value) << name;
  EXPECT_EQ(reader.GetProductVersion(), "3.0.0.4");
  EXPECT_EQ(reader.GetFileDescription(), "Servicio de datos");

  // The numeric parts come from the FileVersion string and the ProductVersion string respectively.
  EXPECT_EQ(
      std::vector<std::uint32_t>({reader.GetFileVersionMajor(), reader.GetFileVersionMinor(),
                                  reader.GetFileVersionRelease(), reader.GetFileVersionBuild()}),
      std::vector<std::uint32_t>({3, 0, 0, 12}));
  EXPECT_EQ(std::vector<std::uint32_t>(
                {reader.GetProductVersionMajor(), reader.GetProductVersionMinor(),
                 reader.GetProductVersionRelease(), reader.GetProductVersionBuild()}),
            std::vector<std::uint32_t>({3, 0, 0, 4}));
  EXPECT_EQ(reader.GetAboutBoxString(),
            "Ovisto\nVersion: 3.0.0.12\n\n© Corvane; todos los derechos\n\nCorvane Software\n\n"
            "Servicio de datos");

  // Disabling clears every answer, the numbers included.
  reader.SetEnabled(false);
  EXPECT_FALSE(reader.HasVersionInfo());
  EXPECT_EQ(reader.GetProductVersion(), "");
  EXPECT_EQ(reader.GetFileVersionBuild(), 0u);
}

TEST(AppVersionInfo, ReadsTheRunningProgramWhenNoFileIsNamed) {
  TAppVersionInfo reader;
  reader.SetEnabled(true);
  // With no file named, the reader reads the running program, found through /proc/self/exe. The
  // test program itself carries a block.
  EXPECT_EQ(TAppVersionInfo::GetCurrentModuleFileName(), fs::read_symlink("/proc/self/exe"));
  EXPECT_TRUE(reader.HasVersionInfo());
  EXPECT_EQ(reader.GetProductName(), "ovisto_shared_tests");
}

TEST(AppVersionInfo, ReaderNeverEnabledAnswersNothing) {
  TAppVersionInfo reader;
  reader.SetFileName(kSampleWithBlock);
  EXPECT_FALSE(reader.HasVersionInfo());
  EXPECT_EQ(reader.GetProductVersion(), "");
  EXPECT_EQ(reader.GetProductVersionMajor(), 0u);
  EXPECT_EQ(reader.GetAboutBoxString(), "");
}

TEST(AppVersionInfo, FilesWithoutABlockGiveNoVersionInfoAndNoError) {
  testing::TempFolder temp;
  std::ofstream(temp / "notes.txt") << "ProductVersion=3.0.0.4\n";
  const std::string sample = kSampleWithoutBlock;
  const auto sampleSize = fs::file_size(kSampleWithBlock);
  // Damaged copies of a program with a block: cut inside the header, or before the sections.
  for (const auto& [name, size] :
       {std::pair{"cut-header", std::uintmax_t{20}}, std::pair{"cut-half", sampleSize / 2}}) {
    fs::copy_file(kSampleWithBlock, temp / name);
    fs::resize_file(temp / name, size);
  }
  const std::string files[] = {sample,      temp / "notes.txt",  temp / "missing",
                               temp.Path(), temp / "cut-header", temp / "cut-half"};
  for (const std::string& file : files) {
    TAppVersionInfo reader;
    reader.SetEnabled(true);
    // None of these inputs may throw. They simply leave the reader without version info.
    ASSERT_NO_THROW(reader.SetFileName(file)) << file;
    EXPECT_FALSE(reader.HasVersionInfo()) << file;
    EXPECT_EQ(reader.GetProductVersion(), "") << file;
  }
}

TEST(AppVersionInfo, FileNameIsTrimmed) {
  TAppVersionInfo reader;
  // Leading and trailing blanks, tabs and newlines are trimmed from the name.
  reader.SetFileName(std::string(" \t") + kSampleWithBlock + "  \n");
  EXPECT_EQ(reader.GetFileName(), kSampleWithBlock);
  reader.SetEnabled(true);
  EXPECT_EQ(reader.GetProductVersion(), "3.0.0.4");
}

class CountingUi : public TVersionInfoUi {
 public:
  void VersionInfoChanged(TAppVersionInfo& sender) override {
    ++changes;
    lastProductVersion = sender.GetProductVersion();
  }
  int changes = 0;
  std::string lastProductVersion;
};

TEST(AppVersionInfo, ChangesReachAttachedElementsThenTheHandler) {
  TAppVersionInfo reader;
  CountingUi label;
  std::vector<std::string> order;
  reader.CMVersionInfoUiAttach(&label);
  // A repeated attach is kept once, and nullptr is ignored.
  reader.CMVersionInfoUiAttach(&label);  // attached once
  reader.CMVersionInfoUiAttach(nullptr);
  reader.SetOnChange([&](TAppVersionInfo&) {
    order.push_back(label.changes == 0 ? "handler first" : "element first");
  });

  reader.SetFileName(kSampleWithBlock);  // notifies, also while disabled
  reader.SetEnabled(true);
  reader.SetEnabled(true);  // no change, no notification
  // The two notices come from SetFileName while disabled and the first SetEnabled(true). The
  // second SetEnabled(true) changes nothing.
  EXPECT_EQ(label.changes, 2);
  EXPECT_EQ(label.lastProductVersion, "3.0.0.4");

  reader.SetFileName(kSampleWithBlock);  // same name again: read and notified again
  EXPECT_EQ(label.changes, 3);

  reader.CMVersionInfoUiDetach(&label);
  reader.SetEnabled(false);
  EXPECT_EQ(label.changes, 3);
  // There are four handler calls: two file name sets and two enabled changes. Only the first
  // proves the order, since later calls see a nonzero count anyway.
  EXPECT_EQ(order, std::vector<std::string>(4, "element first"));
}

TEST(AppVersionInfo, ElementsAttachAndDetachByMessage) {
  TAppVersionInfo reader;
  CountingUi label;
  reader.Dispatch({0xF001, &label});
  reader.Dispatch({0xF001, &label});  // attached once
  reader.Dispatch({0xF003, &label});  // not the reader's: ignored
  reader.SetFileName(kSampleWithBlock);
  EXPECT_EQ(label.changes, 1);

  // This message detaches the element, so the next change does not reach it.
  reader.Dispatch({0xF002, &label});
  reader.SetFileName(kSampleWithBlock);
  EXPECT_EQ(label.changes, 1);
}

}  // namespace
}  // namespace ovisto
