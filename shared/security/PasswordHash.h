#pragma once

#include <string>
#include <string_view>

namespace ovisto {

// Users' passwords (USUARIO.PASS), one contract for both programs: every writer of USUARIO
// stores a salted PBKDF2-HMAC-SHA256 hash,
//   $pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// with a fresh random 16-byte salt per hash and a 32-byte hash; the login verifies against it.
// Passwords are hashed as UTF-8 text. Plain functions without state: any thread may call them.
// They never log or keep a password.

// Work factor of new hashes: one hash or verify takes about 30 ms on the build machine.
inline constexpr int kPasswordHashIterations = 100000;

// Hashes a password with a new random salt. Throws std::runtime_error when the random
// generator or the key derivation fails.
std::string HashPassword(std::string_view password, int iterations = kPasswordHashIterations);

// True when `encoded` is a well-formed hash of `password`. A malformed or empty `encoded`
// gives false. The comparison takes the same time wherever the hashes differ.
bool VerifyPassword(std::string_view password, std::string_view encoded);

// True when `text` has the form of a stored hash (a plain password never has).
bool IsPasswordHash(std::string_view text);

// What USUARIO.PASS keeps for `pass`: a value that already is a hash as it is (a user loaded
// and written back), anything else hashed. Throws as HashPassword.
std::string PasswordToStore(std::string_view pass);

// How a password matches the value stored in USUARIO.PASS.
enum class StoredPasswordMatch {
  None,       // it does not
  Hash,       // the stored hash verifies
  PlainText,  // the stored value is the password in the clear, as an older system database
              // kept it: store its hash now
};

// Checks `password` against a stored value: a hash is verified; any other non-empty value is
// plain text and compared in constant time. An empty stored value matches no password.
StoredPasswordMatch MatchStoredPassword(std::string_view password, std::string_view stored);

}  // namespace ovisto
