/*
 * Produces and checks salted PBKDF2-HMAC-SHA256 password hashes in the text form
 * "$pbkdf2-sha256$<iterations>$<salt>$<hash>". HashPassword draws a random salt, derives a 32-byte
 * key and encodes both in base64. Parse splits a stored text back into its three parts, rejecting
 * an iteration count outside the bounds and any hash that is not exactly 32 bytes. VerifyPassword
 * derives again with the stored salt and count and compares in constant time; MatchStoredPassword
 * compares SHA-256 digests instead when the stored value is not a hash.
 */
#include "shared/security/PasswordHash.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace ovisto {
namespace {

constexpr std::string_view kPrefix = "$pbkdf2-sha256$";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// Bounds on the work factor a stored hash may ask for, so a damaged row cannot stall a login.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10'000'000;

using Bytes = std::vector<unsigned char>;

std::string EncodeBase64(const Bytes& bytes) {
  // Four characters per started group of three bytes: the 16-byte salt gives 24 characters, the
  // 32-byte hash 44.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::optional<Bytes> DecodeBase64(std::string_view text) {
  // Only whole groups of four are accepted; an empty text fails, so an empty salt or hash field
  // makes the text malformed.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  for (char c : text) {
    const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '+' || c == '/' || c == '=';
    if (!valid) return std::nullopt;
  }
  Bytes out(text.size() / 4 * 3);
  const int written =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (written < 0) return std::nullopt;
  std::size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  // EVP_DecodeBlock counts padding as zero bytes, so they are trimmed: 44 characters ending in one
  // '=' decode to 33 bytes, minus one gives 32.
  out.resize(static_cast<std::size_t>(written) - padding);
  return out;
}

Bytes Derive(std::string_view password, const Bytes& salt, int iterations, std::size_t length) {
  Bytes out(length);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(out.size()), out.data()) != 1) {
    throw std::runtime_error("PKCS5_PBKDF2_HMAC failed");
  }
  return out;
}

// SHA-256 of the text: compared instead of the texts themselves, so that the time taken
// depends on neither length nor the place of the first difference.
Bytes Digest(std::string_view text) {
  Bytes out(SHA256_DIGEST_LENGTH);
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data());
  return out;
}

struct ParsedHash {
  int iterations = 0;
  Bytes salt;
  Bytes hash;
};

std::optional<ParsedHash> Parse(std::string_view text) {
  if (!text.starts_with(kPrefix)) return std::nullopt;
  text.remove_prefix(kPrefix.size());

  const auto firstSep = text.find('$');
  if (firstSep == std::string_view::npos) return std::nullopt;
  const std::string_view iterText = text.substr(0, firstSep);
  ParsedHash parsed;
  const auto [end, ec] =
      std::from_chars(iterText.data(), iterText.data() + iterText.size(), parsed.iterations);
  // The whole field must parse as an int; trailing text, overflow or a count outside the bounds is
  // rejected.
  if (ec != std::errc{} || end != iterText.data() + iterText.size() ||
      parsed.iterations < kMinIterations || parsed.iterations > kMaxIterations) {
    return std::nullopt;
  }

  text.remove_prefix(firstSep + 1);
  const auto secondSep = text.find('$');
  if (secondSep == std::string_view::npos) return std::nullopt;
  auto salt = DecodeBase64(text.substr(0, secondSep));
  auto hash = DecodeBase64(text.substr(secondSep + 1));
  // An empty salt or a hash of any length other than 32 bytes makes the text malformed.
  if (!salt || !hash || salt->empty() || hash->size() != kHashBytes) return std::nullopt;
  parsed.salt = std::move(*salt);
  parsed.hash = std::move(*hash);
  return parsed;
}

}  // namespace

std::string HashPassword(std::string_view password, int iterations) {
  // The same bounds Parse applies, so every hash made here parses again.
  if (iterations < kMinIterations || iterations > kMaxIterations) {
    throw std::invalid_argument("HashPassword: iteration count out of range: " +
                                std::to_string(iterations));
  }
  Bytes salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    throw std::runtime_error("HashPassword: RAND_bytes failed");
  }
  const Bytes hash = Derive(password, salt, iterations, kHashBytes);
  return std::string(kPrefix) + std::to_string(iterations) + "$" + EncodeBase64(salt) + "$" +
         EncodeBase64(hash);
}

bool VerifyPassword(std::string_view password, std::string_view encoded) {
  const auto parsed = Parse(encoded);
  if (!parsed) return false;
  // Derives to the stored hash's length, which Parse fixed at 32, so the comparison covers both
  // buffers in full.
  const Bytes computed = Derive(password, parsed->salt, parsed->iterations, parsed->hash.size());
  return CRYPTO_memcmp(computed.data(), parsed->hash.data(), computed.size()) == 0;
}

bool IsPasswordHash(std::string_view text) {
  return Parse(text).has_value();
}

std::string PasswordToStore(std::string_view pass) {
  if (IsPasswordHash(pass)) return std::string(pass);
  return HashPassword(pass);
}

StoredPasswordMatch MatchStoredPassword(std::string_view password, std::string_view stored) {
  if (IsPasswordHash(stored)) {
    return VerifyPassword(password, stored) ? StoredPasswordMatch::Hash : StoredPasswordMatch::None;
  }
  // Checked before the digests, so an empty stored value matches nothing, not even an empty
  // password.
  if (stored.empty()) return StoredPasswordMatch::None;
  const Bytes given = Digest(password);
  const Bytes kept = Digest(stored);
  return CRYPTO_memcmp(given.data(), kept.data(), given.size()) == 0
             ? StoredPasswordMatch::PlainText
             : StoredPasswordMatch::None;
}

}  // namespace ovisto
