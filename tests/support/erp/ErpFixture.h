#pragma once

#include <string>
#include <string_view>

#include "tests/support/TempDbFolder.h"

namespace ovisto::testing {

// A fresh copy of the ERP test database (tests/fixtures/erp: schema.sql and data.sql) in a
// folder of its own, removed with the object.
//
// The loaded database is made once and kept as a template under /tmp, keyed by the contents
// of the two scripts and by today's date (the data set places some documents relative to the
// current date). Every later fixture, in any test process, copies the template's file, which
// takes milliseconds where loading the scripts takes seconds. Processes that start at the same
// time wait for the one that builds the template.
class ErpFixture {
 public:
  ErpFixture();
  ErpFixture(const ErpFixture&) = delete;
  ErpFixture& operator=(const ErpFixture&) = delete;

  // "127.0.0.1:<folder>/erp.fdb"
  const std::string& ConnectionString() const { return connectionString_; }
  // The database file's path on the server host.
  const std::string& Path() const { return path_; }

  // Runs a script (fb::RunScript) on this copy with a UTF-8 connection and commits: for tests
  // that need the data changed.
  void Execute(std::string_view script) const;

 private:
  TempDbFolder folder_;
  std::string path_;
  std::string connectionString_;
};

// The template's file, built when missing (see ErpFixture).
std::string ErpTemplatePath();

}  // namespace ovisto::testing
