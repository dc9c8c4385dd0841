/*
 * Creates a chain of folders for the local Firebird server. CreateFolderForServer walks up from
 * the target to the first existing ancestor, collecting the missing levels. It then creates those
 * levels from the top down, giving each mode 0770 and handing it to the firebird account through
 * HandToServer. The account is looked up once; when it cannot be found, folders still get the mode
 * but keep this process's owner. Every failure goes through Fail, which throws std::runtime_error
 * with the path and the strerror text.
 */
#include "service/systemdb/ServerFolder.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovisto {
namespace {

constexpr const char* kServerAccount = "firebird";
constexpr mode_t kFolderMode = 0770;

struct Account {
  uid_t uid;
  gid_t gid;
};

std::optional<Account> ServerAccount() {
  // Holds the strings that getpwnam_r fills in. If the buffer is too small the call fails, and
  // that counts here as no account.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwnam_r(kServerAccount, &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return std::nullopt;
  }
  return Account{found->pw_uid, found->pw_gid};
}

[[noreturn]] void Fail(const std::filesystem::path& folder, const std::string& what, int error) {
  throw std::runtime_error("No se pudo " + what + " la carpeta " + folder.string() + ": " +
                           std::strerror(error));
}

void HandToServer(const std::filesystem::path& folder, const std::optional<Account>& account) {
  // mkdir's mode is reduced by the umask, so chmod sets 0770 exactly.
  if (chmod(folder.c_str(), kFolderMode) != 0) Fail(folder, "dar permisos a", errno);
  if (!account) return;
  // Only root may change the owner. Otherwise uid -1 leaves the owner unchanged and only the group
  // is set, which requires this process to belong to that group.
  const bool root = geteuid() == 0;
  const uid_t owner = root ? account->uid : static_cast<uid_t>(-1);
  if (chown(folder.c_str(), owner, account->gid) != 0) {
    Fail(folder, root ? "ceder al usuario firebird" : "ceder al grupo firebird", errno);
  }
}

}  // namespace

void CreateFolderForServer(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  std::filesystem::path start = folder.lexically_normal();
  if (!start.has_filename()) start = start.parent_path();  // "a/b/" -> "a/b"
  // Each missing path is collected. The first path that exists ends the walk and must be a
  // directory; an error while querying it throws.
  for (std::filesystem::path at = start; !at.empty(); at = at.parent_path()) {
    std::error_code ec;
    const auto status = std::filesystem::status(at, ec);
    if (status.type() != std::filesystem::file_type::not_found) {
      if (ec) Fail(at, "consultar", ec.value());
      if (!std::filesystem::is_directory(status)) Fail(at, "usar", ENOTDIR);
      break;
    }
    missing.push_back(at);
    // The parent of "/" is "/" itself, so this stops an absolute path at the root. For a relative
    // path, parent_path eventually becomes empty and the loop condition ends the walk.
    if (at == at.parent_path()) break;
  }
  const auto account = ServerAccount();
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Levels are made from the top down, so each parent exists before its child is made. EEXIST is
    // tolerated, and such a folder is still handed to the server.
    if (mkdir(it->c_str(), kFolderMode) != 0 && errno != EEXIST) Fail(*it, "crear", errno);
    HandToServer(*it, account);
  }
}

}  // namespace ovisto
