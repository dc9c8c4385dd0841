#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ovisto::console {

// Keeps a password in a CONFIG row so that a reader of the table cannot recover it: the text
// is sealed with AES-256-GCM (authenticated, a fresh 96-bit nonce per seal) under a key that
// lives outside the database, in a file of the console's account (mode 0600, made on the
// first seal: 32 random bytes). Stored form: "enc1:" followed by the base64 of nonce,
// ciphertext and tag; the setting's name is bound in as associated data, so a value copied to
// another row does not open. An empty password is stored as the empty text.
//
// Values written by earlier versions of the console are one uuencoded line of the password's
// WIN1252 bytes; Reveal reads them too (the next Protect stores them sealed). A stored value
// never starts with a lower-case letter in that form, so the two cannot be confused.
//
// Any thread; the key file is read on each use and made at most once (two programs making it
// at the same time end up with one key).
class TPasswordProtection {
 public:
  TPasswordProtection(std::filesystem::path keyFile, std::string settingName);

  // The stored form of `password` (UTF-8). Throws std::runtime_error when the key file cannot
  // be read or made, or sealing fails.
  std::string Protect(std::string_view password) const;
  // The password (UTF-8) of a stored value; nothing when it cannot be opened (no key file, a
  // key that does not fit, a damaged value, a line that is no uuencode).
  std::optional<std::string> Reveal(std::string_view stored) const;

  static bool IsSealed(std::string_view stored);
  const std::filesystem::path& KeyFile() const { return keyFile_; }

 private:
  std::filesystem::path keyFile_;
  std::string settingName_;
};

}  // namespace ovisto::console
