/*
 * Builds the loaded ERP database once for each version of its scripts and each day, as a template
 * under /tmp, and gives each ErpFixture a private copy of its file. ErpTemplatePath hashes both
 * scripts and today's date into a folder name. It returns the file at once when it exists;
 * otherwise it takes a lock for that key, checks again, loads the scripts into building.fdb and
 * renames it to erp.fdb. Because the final name appears only through that rename, a file under it
 * is complete. The fixture's copy is then opened through the local server.
 */
#include "tests/support/erp/ErpFixture.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/fb/Database.h"
#include "platform/fb/Script.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/TestDatabase.h"

namespace ovisto::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTemplateRoot = "/tmp";
constexpr const char* kTemplatePrefix = "ovisto-erp-template-";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the ERP fixture script " + path.string());
  // Read in binary, so the hash sees the bytes exactly as stored.
  return {std::istreambuf_iterator<char>(in), {}};
}

// FNV-1a, 64 bits: a stable name for the template of one version of the scripts.
std::uint64_t Hash(std::string_view text, std::uint64_t hash = 14695981039346656037ull) {
  // Bytes are taken as unsigned, so the result does not depend on whether char is signed. A
  // returned hash can be passed back in as the start, which is how ErpTemplatePath chains schema,
  // data and date.
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string Today() {
  // Only the day enters the key, so a new template is built at most once a day for the same
  // scripts.
  return rtl::FormatDateTime("yyyy/mm/dd", rtl::Date(), rtl::ServiceFormatSettings());
}

// An exclusive lock on a file for the life of the object.
class FileLock {
 public:
  explicit FileLock(const fs::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ < 0)
      throw std::runtime_error("cannot open the lock file " + path.string() + ": " +
                               std::strerror(errno));
    // flock waits until the lock is free. An interrupted wait is retried, and any other error
    // closes the descriptor and throws.
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        const int error = errno;
        ::close(fd_);
        throw std::runtime_error("cannot lock " + path.string() + ": " + std::strerror(error));
      }
    }
  }
  // Closing the descriptor releases the lock.
  ~FileLock() { ::close(fd_); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

fb::ConnectionSettings LoadSettings() {
  fb::ConnectionSettings settings = LocalServerSettings();
  settings.charset = "UTF8";  // data.sql is UTF-8 text
  return settings;
}

// Templates of earlier days or earlier versions of the scripts, no longer used by anyone.
void RemoveStaleTemplates(const fs::path& keep) {
  std::error_code error;
  // Templates other than keep whose folder was last written more than 36 hours ago are removed.
  const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(36);
  // Errors go into error instead of being thrown, so an entry that cannot be read or removed is
  // passed over.
  for (const auto& entry : fs::directory_iterator(kTemplateRoot, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kTemplatePrefix) || entry.path() == keep || !entry.is_directory(error))
      continue;
    if (entry.last_write_time(error) < limit) fs::remove_all(entry.path(), error);
  }
}

void Load(const fs::path& file, const std::string& schema, const std::string& data) {
  // The schema runs before the data, and Close comes before the caller renames the file.
  auto database =
      fb::Database::Create(std::string(kLocalServerHost) + ":" + file.string(), LoadSettings());
  fb::RunScript(database, schema);
  fb::RunScript(database, data);
  database.Close();
}

}  // namespace

std::string ErpTemplatePath() {
  const fs::path scripts = OVISTO_ERP_FIXTURE_DIR;
  const std::string schema = ReadFile(scripts / "schema.sql");
  const std::string data = ReadFile(scripts / "data.sql");
  // 16 hex digits and the terminating null byte.
  char key[17];
  std::snprintf(key, sizeof key, "%016llx",
                static_cast<unsigned long long>(Hash(Today(), Hash(data, Hash(schema)))));
  const fs::path folder = fs::path(kTemplateRoot) / (std::string(kTemplatePrefix) + key);
  const fs::path file = folder / "erp.fdb";
  if (fs::exists(file)) return file.string();  // it appears only once complete

  // One lock file per key beside the folder, so builders of different templates do not wait for
  // each other.
  const FileLock lock(fs::path(kTemplateRoot) / (std::string(kTemplatePrefix) + key + ".lock"));
  // Checked again because another process may have finished the template while this one waited.
  if (fs::exists(file)) return file.string();
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::all);  // the server writes the file
  const fs::path building = folder / "building.fdb";
  std::error_code ignored;
  fs::remove(building, ignored);  // left by a builder that died
  Load(building, schema, data);
  fs::rename(building, file);
  // Runs while the lock is still held, after the new template is in place.
  RemoveStaleTemplates(folder);
  return file.string();
}

ErpFixture::ErpFixture() : path_(folder_.File("erp.fdb")) {
  // copy_file throws if the target exists; the fixture's folder is new, so it does not.
  fs::copy_file(ErpTemplatePath(), path_);
  // Read and write for everyone, as with the template folder, so the server can open and change
  // the copy.
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::group_write | fs::perms::others_read |
                             fs::perms::others_write);
  connectionString_ = std::string(kLocalServerHost) + ":" + path_;
}

void ErpFixture::Execute(std::string_view script) const {
  // Uses the same UTF8 connection settings that loaded the data.
  auto database = fb::Database::Attach(connectionString_, LoadSettings());
  fb::RunScript(database, script);
}

}  // namespace ovisto::testing
