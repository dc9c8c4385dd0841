/*
 * Builds DbError values and answers questions about them. The constructor composes what() from the
 * context and the server text, and keeps the status codes and SQL code apart for callers to test.
 */
#include "platform/fb/DbError.h"

#include <algorithm>

namespace ovisto::fb {

namespace {
// Joins with ": " only when both parts are present, so an empty context gives just the server text
// and an empty server text gives just the context.
std::string Compose(const std::string& context, const std::string& serverText) {
  if (context.empty()) return serverText;
  if (serverText.empty()) return context;
  return context + ": " + serverText;
}
}  // namespace

DbError::DbError(std::string context, std::string serverText, std::vector<std::int64_t> gdsCodes,
                 int sqlCode)
    : std::runtime_error(Compose(context, serverText)),
      context_(std::move(context)),
      serverText_(std::move(serverText)),
      gdsCodes_(std::move(gdsCodes)),
      sqlCode_(sqlCode) {}

bool DbError::HasGdsCode(std::int64_t code) const {
  return std::find(gdsCodes_.begin(), gdsCodes_.end(), code) != gdsCodes_.end();
}

DbError DbError::WithContext(std::string context) const {
  return DbError(std::move(context), serverText_, gdsCodes_, sqlCode_);
}

std::string MessageOf(const std::exception& error) {
  if (const auto* database = dynamic_cast<const DbError*>(&error)) return database->ServerText();
  return error.what();
}

}  // namespace ovisto::fb
