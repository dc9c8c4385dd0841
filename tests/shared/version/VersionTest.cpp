/*
 * Checks TVersion through table cases: comparison of its four numbers in turn, ToNumber's packed
 * integer key for a given build width, dotted and comma printing, and copying. The copy fixture
 * builds a source with two heap-owned TActualizacion records and a program pointer. Copy
 * construction and copy assignment must give equal numbers and distinct update objects with the
 * same fields, with programa left null. Self-assignment must leave the records and the program
 * pointer as they were.
 */
#include <gtest/gtest.h>

#include "shared/update/UpdateProgram.h"
#include "shared/version/Version.h"

namespace ovisto {
namespace {

struct Parts {
  std::int32_t major, minor, release, build;
  // Passes the parts in constructor order major, minor, release, build.
  TVersion Make() const { return TVersion(major, minor, release, build); }
};

TEST(Version, OrdersByEachNumberInTurn) {
  struct Case {
    Parts left;
    Parts right;
    std::strong_ordering expected;
  };
  const Case cases[] = {
      {{1, 0, 0, 0}, {0, 0, 0, 1}, std::strong_ordering::greater},
      {{1, 0, 0, 0}, {1, 0, 0, 0}, std::strong_ordering::equal},
      {{1, 0, 0, 0}, {9, 0, 6, 0}, std::strong_ordering::less},
      {{2, 0, 0, 0}, {1, 100, 0, 0}, std::strong_ordering::greater},  // wide part, no overflow
      {{1, 0, 0, 1000}, {1, 0, 1, 0}, std::strong_ordering::less},
      {{1, 0, 0, -1}, {1, 0, 0, 0}, std::strong_ordering::less},
      {{1, -1, 0, 0}, {0, 5, 0, 0}, std::strong_ordering::greater},
      {{-1, 0, 0, 0}, {0, 0, 0, 0}, std::strong_ordering::less},
      {{21, 47, 48, 3648}, {21, 47, 48, 3647}, std::strong_ordering::greater},
  };
  for (const Case& c : cases) {
    const TVersion left = c.left.Make(), right = c.right.Make();
    // Labels any failure in this pass with both versions, since the loop alone would not say which
    // case failed.
    SCOPED_TRACE(left.ToString() + " vs " + right.ToString());
    EXPECT_EQ(left <=> right, c.expected);
    // The relational operators must agree with <=> for every case, negatives included.
    EXPECT_EQ(left > right, c.expected == std::strong_ordering::greater);
    EXPECT_EQ(left < right, c.expected == std::strong_ordering::less);
    EXPECT_EQ(left == right, c.expected == std::strong_ordering::equal);
  }
}

TEST(Version, ToNumberJoinsTheZeroPaddedParts) {
  struct Case {
    Parts version;
    std::int16_t buildWidth;
    std::int32_t expected;
  };
  // The table expects major as is, minor and release padded to two digits and build to buildWidth:
  // {6,4,0,0} width 3 gives 6|04|00|000 = 60'400'000, and width 1 on {3,0,0,4} gives 3|00|00|4 =
  // 300'004. A part wider than its pad is written whole, and a negative part or a key above
  // 2'147'483'647 gives -1.
  const Case cases[] = {
      {{0, 0, 0, 1}, 3, 1},
      {{1, 0, 0, 0}, 3, 10'000'000},
      {{3, 0, 0, 4}, 3, 30'000'004},
      {{6, 4, 0, 0}, 3, 60'400'000},
      {{9, 0, 6, 0}, 3, 90'006'000},
      {{1, 100, 0, 0}, 3, 110'000'000},  // a wide part shifts the key
      {{21, 47, 48, 3647}, 3, 2'147'483'647},
      {{21, 47, 48, 3648}, 3, -1},  // above the 32-bit range
      {{1, -1, 0, 0}, 3, -1},
      {{1, 0, 0, -5}, 3, -1},
      {{3, 0, 0, 4}, 1, 300'004},
      {{3, 0, 0, 4}, 4, 300'000'004},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.version.Make().ToNumber(c.buildWidth), c.expected)
        << c.version.Make().ToString() << " width " << c.buildWidth;
  }
}

TEST(Version, PrintsPlainNumbersWithDotsOrCommas) {
  const TVersion version(1, 0, 6, 10);
  EXPECT_EQ(version.ToString(), "1.0.6.10");
  EXPECT_EQ(version.ToCommaString(), "1,0,6,10");
  // A default-built version is expected to print as 1.0.0.0.
  EXPECT_EQ(TVersion().ToString(), "1.0.0.0");
}

class VersionCopyTest : public ::testing::Test {
 protected:
  // Appends a heap-owned update record holding only an installer URL and a build number.
  static void AddUpdate(TVersion& version, const std::string& installer, std::int32_t build) {
    auto update = std::make_unique<TActualizacion>();
    update->urlInstalacion = installer;
    update->build = build;
    version.actualizaciones.push_back(std::move(update));
  }

  // ASSERT stops the helper on a count mismatch before the loop indexes past the shorter list;
  // different pointers with equal fields show that the records were copied, not shared.
  static void ExpectUpdates(const TVersion& version, const TVersion& source) {
    ASSERT_EQ(version.actualizaciones.size(), source.actualizaciones.size());
    for (std::size_t i = 0; i < source.actualizaciones.size(); ++i) {
      EXPECT_NE(version.actualizaciones[i].get(), source.actualizaciones[i].get());
      EXPECT_EQ(version.actualizaciones[i]->urlInstalacion,
                source.actualizaciones[i]->urlInstalacion);
      EXPECT_EQ(version.actualizaciones[i]->build, source.actualizaciones[i]->build);
    }
  }

  TVersion MakeSource() {
    TVersion source(3, 0, 0, 5);
    // Points at the fixture's member so the pointer stays valid for the whole test.
    source.programa = &programa_;
    AddUpdate(source, "http://127.0.0.1/a.exe", 5);
    AddUpdate(source, "http://127.0.0.1/b.exe", 6);
    return source;
  }

  TPrograma programa_;
};

TEST_F(VersionCopyTest, CopyingCarriesTheUpdateRecordsButNotTheProgram) {
  const TVersion source = MakeSource();

  const TVersion constructed(source);
  EXPECT_EQ(constructed, source);
  ExpectUpdates(constructed, source);
  EXPECT_EQ(constructed.programa, nullptr);

  TVersion assigned(1, 2, 3, 4);
  // The target holds a record of its own beforehand, so ExpectUpdates' size check shows that
  // assignment replaces the list instead of appending to it.
  AddUpdate(assigned, "http://127.0.0.1/old.exe", 1);
  assigned = source;
  EXPECT_EQ(assigned.ToString(), "3.0.0.5");
  ExpectUpdates(assigned, source);
  EXPECT_EQ(assigned.programa, nullptr);
}

TEST_F(VersionCopyTest, SelfAssignmentKeepsEverything) {
  TVersion version = MakeSource();
  TVersion& alias = version;
  version = alias;
  EXPECT_EQ(version.ToString(), "3.0.0.5");
  ASSERT_EQ(version.actualizaciones.size(), 2u);
  EXPECT_EQ(version.actualizaciones[0]->urlInstalacion, "http://127.0.0.1/a.exe");
  EXPECT_EQ(version.actualizaciones[1]->urlInstalacion, "http://127.0.0.1/b.exe");
  // Unlike a copy, self-assignment keeps the program pointer.
  EXPECT_EQ(version.programa, &programa_);
}

}  // namespace
}  // namespace ovisto
