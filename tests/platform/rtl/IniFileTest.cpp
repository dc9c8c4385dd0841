/*
 * Tests IniFile on a real file in a fresh temporary folder for each test. Each call reads the file
 * again, and each write reads, changes and replaces the file. So two objects on one path, edits by
 * hand, other processes and threads sharing one object all see each other's changes. Section and
 * key names match without regard to case, and the first writer's spelling stays. Comments, unknown
 * lines and CRLF line breaks survive a rewrite. Bad names throw IniNameError without touching the
 * file, and reading a missing file gives the defaults without creating it.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/FileIo.h"
#include "platform/rtl/IniFile.h"

namespace ovisto::rtl {
namespace {

namespace fs = std::filesystem;

// Appends n in decimal: ("w", 0) gives "w0". The multi-process test nests it to get "w0_199".
std::string Numbered(std::string_view prefix, int n) {
  std::string name(prefix);
  name += std::to_string(n);
  return name;
}

class IniFileTest : public testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX in place, hence the writable string buffer. An ASSERT inside SetUp
  // stops the test if no folder could be made.
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "ovisto_ini_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ / "OVST.ini";
  }
  // Removes the whole folder with the ini file and anything else written into it.
  void TearDown() override { fs::remove_all(folder_); }

  // Binary mode writes CRLF byte for byte. The temporary stream is flushed and closed at the end
  // of the statement, before any IniFile reads the file.
  void WriteRaw(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
  // Reads the raw bytes so that tests can compare the exact layout, line breaks included.
  std::string RawText() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }

  fs::path folder_;
  fs::path path_;
};

TEST_F(IniFileTest, NamesCompareWithoutCaseAndKeepTheFirstWritersCase) {
  IniFile ini(path_);
  ini.WriteString("Sistema", "RutaBDSistema", "/var/lib/ovisto/data");
  EXPECT_EQ(ini.ReadString("SISTEMA", "rutabdsistema", "none"), "/var/lib/ovisto/data");
  ini.WriteString("sistema", "RUTABDSISTEMA", "/srv/data");
  // The second write changed only the value. Section and key keep the spelling of the first write.
  EXPECT_EQ(RawText(), "[Sistema]\nRutaBDSistema=/srv/data\n");
  ini.WriteString(
      "N\xC3\xBA\xC3\xB1"
      "ez||3",
      "AL", "1");  // Núñez
  // Per the existing comments, the key written with lower-case accented letters is found through
  // their upper-case forms, so case folding is not limited to ASCII.
  EXPECT_TRUE(
      ini.ValueExists("N\xC3\x9A\xC3\x91"
                      "EZ||3",
                      "al"));  // NÚÑEZ
}

TEST_F(IniFileTest, MissingFileAndMissingKeysGiveTheDefaults) {
  const IniFile ini(path_);
  EXPECT_EQ(ini.ReadString("Sistema", "RutaBDSistema", "default"), "default");
  EXPECT_EQ(ini.ReadInteger("S", "K", 42), 42);
  EXPECT_TRUE(ini.ReadBool("S", "K", true));
  EXPECT_FALSE(ini.SectionExists("S"));
  EXPECT_TRUE(ini.ReadSections().empty());
  // Reading a path never creates the file.
  EXPECT_FALSE(fs::exists(path_));
}

// One stored text and what each reader makes of it, given the defaults noted beside the fields.
struct NumberCase {
  const char* stored;
  int asInteger;  // read with default 99
  bool asBool;    // read with default true
};

class IniNumberTest : public IniFileTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(IniNumberTest, ReadsIntegersAndBooleans) {
  WriteRaw(std::string("[S]\nK=") + GetParam().stored + "\n");
  const IniFile ini(path_);
  EXPECT_EQ(ini.ReadInteger("S", "K", 99), GetParam().asInteger);
  EXPECT_EQ(ini.ReadBool("S", "K", true), GetParam().asBool);
}

// "$10" and "0x10" both read as hex 16, and blanks around a number are trimmed. ReadBool follows
// the integer: 0 is false and any other number, -3 included, is true. "true", "false", "abc" and
// "" are not numbers, so both readers fall back to their defaults.
INSTANTIATE_TEST_SUITE_P(Values, IniNumberTest,
                         testing::Values(NumberCase{"1", 1, true}, NumberCase{"0", 0, false},
                                         NumberCase{"5", 5, true}, NumberCase{"-3", -3, true},
                                         NumberCase{"  7  ", 7, true}, NumberCase{"$10", 16, true},
                                         NumberCase{"0x10", 16, true}, NumberCase{"abc", 99, true},
                                         NumberCase{"", 99, true}, NumberCase{"true", 99, true},
                                         NumberCase{"false", 99, true}));

// Booleans are stored as 1 and 0, not as words.
TEST_F(IniFileTest, WritesBooleansAndIntegersAsDigits) {
  IniFile ini(path_);
  ini.WriteBool("jdoe||3", "AL", true);
  ini.WriteBool("jdoe||3", "NF", false);
  ini.WriteInteger("jdoe||3", "N", -12);
  EXPECT_EQ(RawText(), "[jdoe||3]\nAL=1\nNF=0\nN=-12\n");
  EXPECT_FALSE(ini.ReadBool("jdoe||3", "NF", true));
}

// Neither object caches file contents, so each read sees the latest write by the other object or
// by hand.
TEST_F(IniFileTest, EveryReadSeesWhatAnotherWriterDid) {
  IniFile mine(path_);
  IniFile theirs(path_);
  mine.WriteString("Sistema", "RutaBDSistema", "/one");
  EXPECT_EQ(theirs.ReadString("Sistema", "RutaBDSistema", ""), "/one");
  theirs.WriteString("Sistema", "RutaBDSistema", "/two");
  EXPECT_EQ(mine.ReadString("Sistema", "RutaBDSistema", ""), "/two");
  WriteRaw("[Sistema]\nRutaBDSistema=/edited by hand\n");
  EXPECT_EQ(mine.ReadString("Sistema", "RutaBDSistema", ""), "/edited by hand");
  mine.WriteString("Other", "K", "v");  // a write starts from the file as it is now
  // The new section goes after the last existing line, and the edited line is kept as it was.
  EXPECT_EQ(RawText(), "[Sistema]\nRutaBDSistema=/edited by hand\n[Other]\nK=v\n");
}

// The lookups "A"/"k2" and "a"/"K1" match "[A]" and "k1". The new key k2 goes after the last key
// of A, before the blank line. The rewritten k1 loses its blanks around '=', and the key keeps its
// original spelling. Deleting x leaves the [B] header and the comment in place. Every line keeps
// its CRLF.
TEST_F(IniFileTest, RewritingKeepsCommentsUnknownLinesAndLineBreaks) {
  WriteRaw(
      "; written by hand\r\n[A]\r\nno equals sign\r\nk1 = 1\r\n\r\n; about B\r\n[B]\r\nx=1\r\n");
  IniFile ini(path_);
  ini.WriteString("A", "k2", "2");
  ini.WriteString("a", "K1", "one");
  ini.DeleteKey("B", "x");
  EXPECT_EQ(RawText(),
            "; written by hand\r\n[A]\r\nno equals sign\r\nk1=one\r\nk2=2\r\n\r\n; about B\r\n"
            "[B]\r\n");
  // Keys come back in file order and with the spelling in the file. The "no equals sign" line is
  // not a key.
  EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"k1", "k2"}));
}

// A value may hold '=': only the first '=' on a line splits key from value, as "c=x=y" shows.
// EraseSection removes the header and all its keys.
TEST_F(IniFileTest, SectionsKeysAndErasing) {
  IniFile ini(path_);
  ini.WriteString("One", "a", "1");
  ini.WriteString("Two", "b", "2");
  ini.WriteString("Two", "c", "x=y");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(ini.ReadSection("TWO"), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ini.ReadString("Two", "c", ""), "x=y");
  EXPECT_TRUE(ini.SectionExists("one"));
  EXPECT_FALSE(ini.ValueExists("One", "b"));
  ini.DeleteKey("Two", "B");
  EXPECT_EQ(ini.ReadSection("Two"), (std::vector<std::string>{"c"}));
  ini.EraseSection("ONE");
  EXPECT_FALSE(ini.SectionExists("One"));
  EXPECT_EQ(RawText(), "[Two]\nc=x=y\n");
  ini.DeleteKey("Missing", "k");  // nothing to do, no error
}

// One rejected write and the text its error message must quote.
struct BadWrite {
  std::string section, key, value;
  std::string named;  // what the message must quote
};

class IniBadNameTest : public IniFileTest, public testing::WithParamInterface<BadWrite> {};

// The message must quote the bad name in single quotes, and the file must keep its old bytes.
TEST_P(IniBadNameTest, IsRejectedWithoutTouchingTheFile) {
  WriteRaw("[S]\nk=1\n");
  IniFile ini(path_);
  const BadWrite& c = GetParam();
  try {
    ini.WriteString(c.section, c.key, c.value);
    FAIL() << "accepted";
  } catch (const IniNameError& e) {
    const std::string quoted = std::string("'") + c.named + "'";
    EXPECT_NE(std::string(e.what()).find(quoted), std::string::npos) << e.what();
  }
  EXPECT_EQ(RawText(), "[S]\nk=1\n");
}

// The section cases hold ']' and a newline. The key cases hold '=', a line break, a header form, a
// leading ';' and only blanks. In the last case the bad part is the value's newline, yet the
// message quotes the key "k".
INSTANTIATE_TEST_SUITE_P(
    Names, IniBadNameTest,
    testing::Values(BadWrite{"a]b", "k", "v", "a]b"}, BadWrite{"a\nb", "k", "v", "a\nb"},
                    BadWrite{"S", "a=b", "v", "a=b"}, BadWrite{"S", "a\r\nb", "v", "a\r\nb"},
                    BadWrite{"S", "[k]", "v", "[k]"}, BadWrite{"S", ";k", "v", ";k"},
                    BadWrite{"S", "  ", "v", "  "}, BadWrite{"S", "k", "1\n[X]", "k"}));

// Deletes check names the same way before touching anything.
TEST_F(IniFileTest, BadNamesAreRejectedByDeletesToo) {
  IniFile ini(path_);
  EXPECT_THROW(ini.EraseSection("x]"), IniNameError);
  EXPECT_THROW(ini.DeleteKey("S", "a=b"), IniNameError);
}

// The parent folder "missing" does not exist, so writing must fail with FileError rather than
// IniNameError.
TEST_F(IniFileTest, AnUnwritableFolderIsReported) {
  IniFile ini(folder_ / "missing" / "OVST.ini");
  EXPECT_THROW(ini.WriteString("S", "k", "v"), FileError);
}

// Every writer runs read, change, replace under the lock: none of them may lose the
// keys another one wrote meanwhile.
TEST_F(IniFileTest, TwoProcessesWritingAtOnceLoseNothing) {
  // Each child writes 200 keys under its own prefix. A child catches every exception and turns it
  // into exit status 1. It leaves through _exit, so the parent's copy of the test framework never
  // runs its teardown inside the child.
  constexpr int kKeysPerWriter = 200;
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        IniFile ini(path_);
        for (int i = 0; i < kKeysPerWriter; ++i) {
          ini.WriteInteger("Prefs", Numbered(Numbered("w", writer) + "_", i), i);
        }
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    // Waiting for this pid gets its exit status; only a normal exit with 0 counts as success.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const IniFile ini(path_);
  const std::vector<std::string> keys = ini.ReadSection("Prefs");
  // Both the count and the count of distinct names must be 400. So no write dropped another
  // writer's key, and none was written twice.
  EXPECT_EQ(keys.size(), 2u * kKeysPerWriter);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 2u * kKeysPerWriter);
  EXPECT_EQ(ini.ReadInteger("Prefs", "w0_199", -1), 199);
  EXPECT_EQ(ini.ReadInteger("Prefs", "w1_0", -1), 0);
}

// Four threads share one object. Each writes its own section and reads between writes, so reads
// and writes interleave.
TEST_F(IniFileTest, ThreadsSharingOneObjectLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kKeysPerThread = 25;
  IniFile ini(path_);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&ini, t] {
      for (int i = 0; i < kKeysPerThread; ++i) {
        ini.WriteBool(Numbered("user||", t), Numbered("K", i), i % 2 == 0);
        (void)ini.ReadBool(Numbered("user||", t), "K0", false);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Every section must end with all 25 of its keys.
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(ini.ReadSection(Numbered("user||", t)).size(),
              static_cast<std::size_t>(kKeysPerThread));
  }
}

}  // namespace
}  // namespace ovisto::rtl
