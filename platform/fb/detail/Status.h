#pragma once

#include <string>
#include <utility>

#include <ibase.h>

#include "platform/fb/detail/Charset.h"

namespace ovisto::fb::detail {

// One status vector for one client call.
class Status {
 public:
  Status() { Reset(); }
  ISC_STATUS* Get() { return vector_; }
  const ISC_STATUS* Get() const { return vector_; }
  void Reset();
  bool Failed() const { return vector_[0] == 1 && vector_[1] != 0; }
  ISC_STATUS Code() const { return Failed() ? vector_[1] : 0; }

  // Throws DbError with the server's text (converted from the connection charset).
  [[noreturn]] void Raise(std::string context, Charset charset) const;

  // Throws when the call failed; the context is only built then.
  template <typename ContextFn>
  void Check(ContextFn&& context, Charset charset) const {
    if (Failed()) Raise(std::forward<ContextFn>(context)(), charset);
  }

 private:
  ISC_STATUS_ARRAY vector_;
};

// The first line of a text, shortened, for error contexts.
std::string FirstLine(std::string_view text);
// `verb "subject"`
std::string Quoted(std::string_view verb, std::string_view subject);

}  // namespace ovisto::fb::detail
