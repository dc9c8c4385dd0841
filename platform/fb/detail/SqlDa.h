#pragma once

#include <ibase.h>

#include <cstddef>
#include <memory>

namespace ovisto::fb::detail {

// An XSQLDA with room for `count` variables.
class SqlDa {
 public:
  explicit SqlDa(std::size_t count = 1);
  XSQLDA* get() { return reinterpret_cast<XSQLDA*>(memory_.get()); }
  const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(memory_.get()); }
  // Pointer arithmetic instead of sqlvar[i]: the declared array has one element.
  XSQLVAR* var(std::size_t index) { return get()->sqlvar + index; }
  std::size_t described() const { return static_cast<std::size_t>(get()->sqld); }
  std::size_t capacity() const { return static_cast<std::size_t>(get()->sqln); }

 private:
  std::unique_ptr<std::max_align_t[]> memory_;
};

}  // namespace ovisto::fb::detail
