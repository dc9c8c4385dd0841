#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovisto::fb {

// Server status codes callers react to.
namespace gds {
inline constexpr std::int64_t kDeadlock = 335544336;      // first code of a no-wait update conflict
inline constexpr std::int64_t kIoError = 335544344;       // file cannot be opened or created
inline constexpr std::int64_t kLockConflict = 335544345;  // lock conflict on no wait transaction
inline constexpr std::int64_t kUpdateConflict =
    335544451;                                     // update conflicts with concurrent update
inline constexpr std::int64_t kLogin = 335544472;  // wrong user name or password
}  // namespace gds

// Every failure of this layer. Errors raised by the server carry its status text and codes;
// errors found on the client side (bad column type, unknown parameter...) have GdsCode() 0.
// what() is "<context>: <server text>".
class DbError : public std::runtime_error {
 public:
  DbError(std::string context, std::string serverText, std::vector<std::int64_t> gdsCodes = {},
          int sqlCode = 0);

  // What was being done, e.g. attach "127.0.0.1:/data/x.fdb" or prepare "SELECT ...".
  const std::string& Context() const { return context_; }
  // The server's message, all lines joined by "; ".
  const std::string& ServerText() const { return serverText_; }
  // Primary status code (the first one in the status vector), 0 when none.
  std::int64_t GdsCode() const { return gdsCodes_.empty() ? 0 : gdsCodes_.front(); }
  const std::vector<std::int64_t>& GdsCodes() const { return gdsCodes_; }
  bool HasGdsCode(std::int64_t code) const;
  int SqlCode() const { return sqlCode_; }

  // The same error told from an outer operation (e.g. the script statement that failed).
  DbError WithContext(std::string context) const;

 private:
  std::string context_;
  std::string serverText_;
  std::vector<std::int64_t> gdsCodes_;
  int sqlCode_;
};

// What a user is told of a failure: for a DbError the server's own text (our context, the
// statement or the connection string, stays out), for anything else what().
std::string MessageOf(const std::exception& error);

}  // namespace ovisto::fb
