#pragma once

#include <string>
#include <string_view>

namespace ovisto {

// Users' passwords are stored as a salted PBKDF2-HMAC-SHA256 hash:
//   $pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// with a fresh random 16-byte salt per hash and a 32-byte hash.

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

}  // namespace ovisto
