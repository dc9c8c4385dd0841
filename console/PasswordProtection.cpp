/*
 * Seals and opens passwords with AES-256-GCM under a 32-byte key file, and still opens the
 * uuencoded legacy form. Protect reads or creates the key through ReadOrMakeKey, encrypts with a
 * random nonce and the setting name as associated data, and base64-encodes nonce, ciphertext and
 * tag behind the "enc1:" prefix. Reveal splits that layout apart again and only reads the key, so
 * opening a value never creates a key file. Key creation goes through a temporary file and a hard
 * link, so concurrent creators settle on one key.
 */
#include "console/PasswordProtection.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/UuDecode.h"
#include "platform/rtl/Codepage.h"
#include "platform/rtl/FileDescriptor.h"

namespace ovisto::console {

namespace {

// The prefix that tells a sealed value from a legacy one; IsSealed checks only for it.
constexpr std::string_view kSealedPrefix = "enc1:";
constexpr std::size_t kKeySize = 32;
// Nonce and tag frame the ciphertext, so a sealed blob is at least 28 bytes.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

using rtl::FileDescriptor;

std::runtime_error KeyFileError(const std::filesystem::path& file, const std::string& what) {
  return std::runtime_error("No se puede usar la clave " + file.string() + ": " + what);
}

// The key in the file; nothing when the file is missing or is no key.
std::optional<Key> ReadKey(const std::filesystem::path& file) {
  // O_NOFOLLOW makes a symbolic link at the key path fail to open, which counts as no key.
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.Get() < 0) return std::nullopt;
  Key key{};
  std::size_t read = 0;
  // Loops because read may return fewer bytes than asked; an early end of file or an error means
  // the file is too short to be a key.
  while (read < key.size()) {
    const ssize_t n = ::read(fd.Get(), key.data() + read, key.size() - read);
    if (n <= 0) return std::nullopt;
    read += static_cast<std::size_t>(n);
  }
  char extra = 0;
  // The file must end right after the 32 bytes; a longer file, or an error on this read, is no key
  // either.
  if (::read(fd.Get(), &extra, 1) != 0) return std::nullopt;
  return key;
}

// Makes the key file with fresh random bytes unless another writer made it first: the key is
// written to a private temporary file that is then linked under the final name, which fails
// when the name exists.
Key ReadOrMakeKey(const std::filesystem::path& file) {
  if (auto key = ReadKey(file)) return *key;
  std::error_code error;
  // Errors here are ignored; a missing directory surfaces as the mkostemp failure below.
  std::filesystem::create_directories(file.parent_path(), error);
  Key key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
    throw KeyFileError(file, "no hay bytes aleatorios");
  std::string temporary = file.string() + ".XXXXXX";
  // mkostemp replaces the six X's with a unique suffix and creates that file exclusively.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw KeyFileError(file, std::system_category().message(errno));
  {
    const FileDescriptor owned(fd);
    // Mode 0600, the write and fsync all finish before linking, so the final name never shows a
    // partial key.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
                         ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                         ::fsync(fd) == 0;
    if (!written) {
      const int reason = errno;
      ::unlink(temporary.c_str());
      throw KeyFileError(file, std::system_category().message(reason));
    }
  }
  const bool linked = ::link(temporary.c_str(), file.c_str()) == 0;
  // errno is saved before unlink, which could overwrite it.
  const int reason = errno;
  ::unlink(temporary.c_str());
  // EEXIST means another writer linked its key first; that stored key is read and returned instead
  // of the one just made, so both writers end with the same key.
  if (!linked && reason != EEXIST) throw KeyFileError(file, std::system_category().message(reason));
  if (auto stored = ReadKey(file)) return *stored;
  throw KeyFileError(file, "el archivo no contiene una clave");
}

std::string Base64(const std::string& bytes) {
  // Four characters per three bytes, rounded up, plus the NUL EVP_EncodeBlock writes: 36 bytes
  // give a 49-byte buffer trimmed to 48.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::optional<std::string> FromBase64(std::string_view text) {
  // Only whole four-character groups decode; empty text is refused.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string bytes(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  std::size_t padding = 0;
  // At most two '=' count: "QQ==" decodes to 3 bytes, minus 2 padding, leaving 1.
  for (auto at = text.rbegin(); at != text.rend() && *at == '=' && padding < 2; ++at) ++padding;
  bytes.resize(static_cast<std::size_t>(length) - padding);
  return bytes;
}

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

TPasswordProtection::TPasswordProtection(std::filesystem::path keyFile, std::string settingName)
    : keyFile_(std::move(keyFile)), settingName_(std::move(settingName)) {}

bool TPasswordProtection::IsSealed(std::string_view stored) {
  return stored.starts_with(kSealedPrefix);
}

std::string TPasswordProtection::Protect(std::string_view password) const {
  // An empty password stays empty and needs no key file.
  if (password.empty()) return {};
  const Key key = ReadOrMakeKey(keyFile_);
  // Nonce, then ciphertext as long as the password (GCM adds no padding), then the tag: an 8-byte
  // password gives 36 bytes, 48 base64 characters and a 53-character stored value.
  std::string sealed(kNonceSize + password.size() + kTagSize, '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
  auto* output = nonce + kNonceSize;
  if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1)
    throw std::runtime_error("No se puede proteger la contraseña: no hay bytes aleatorios");
  const Cipher context(EVP_CIPHER_CTX_new());
  int length = 0;
  int finalLength = 0;
  // The first update, with a null output, feeds the setting name as associated data; the tag then
  // covers it, so Reveal under another name fails.
  const bool done =
      context &&
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
      EVP_EncryptUpdate(context.get(), nullptr, &length, Bytes(settingName_),
                        static_cast<int>(settingName_.size())) == 1 &&
      EVP_EncryptUpdate(context.get(), output, &length, Bytes(password),
                        static_cast<int>(password.size())) == 1 &&
      EVP_EncryptFinal_ex(context.get(), output + length, &finalLength) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                          output + password.size()) == 1;
  if (!done) throw std::runtime_error("No se puede proteger la contraseña");
  return std::string(kSealedPrefix) + Base64(sealed);
}

std::optional<std::string> TPasswordProtection::Reveal(std::string_view stored) const {
  if (stored.empty()) return std::string();
  if (!IsSealed(stored)) {
    // Any value without the prefix is taken as legacy uuencoded WIN1252 bytes and converted to
    // UTF-8.
    const auto bytes = UuDecode(stored);
    if (!bytes) return std::nullopt;
    return rtl::Cp1252ToUtf8(*bytes);
  }
  const auto sealed = FromBase64(stored.substr(kSealedPrefix.size()));
  if (!sealed || sealed->size() < kNonceSize + kTagSize) return std::nullopt;
  // ReadKey, not ReadOrMakeKey: a missing key yields nothing instead of a fresh key that could not
  // open the value anyway.
  const auto key = ReadKey(keyFile_);
  if (!key) return std::nullopt;
  const std::size_t textSize = sealed->size() - kNonceSize - kTagSize;
  const auto* nonce = Bytes(*sealed);
  const auto* input = nonce + kNonceSize;
  // Copied because setting the tag takes a non-const pointer.
  std::string tag = sealed->substr(kNonceSize + textSize);
  std::string password(textSize, '\0');
  auto* output = reinterpret_cast<unsigned char*>(password.data());
  const Cipher context(EVP_CIPHER_CTX_new());
  int length = 0;
  int finalLength = 0;
  // The expected tag is set before DecryptFinal, which checks it against ciphertext and setting
  // name; any mismatch leaves opened false and the decrypted bytes are discarded.
  const bool opened =
      context &&
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce) == 1 &&
      EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(settingName_),
                        static_cast<int>(settingName_.size())) == 1 &&
      EVP_DecryptUpdate(context.get(), output, &length, input, static_cast<int>(textSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                          tag.data()) == 1 &&
      EVP_DecryptFinal_ex(context.get(), output + length, &finalLength) == 1;
  if (!opened) return std::nullopt;
  return password;
}

}  // namespace ovisto::console
