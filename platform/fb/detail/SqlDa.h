#pragma once

#include <cstddef>
#include <memory>

#include <ibase.h>

namespace ovisto::fb::detail {

// An XSQLDA with room for `count` variables.
class SqlDa {
 public:
  explicit SqlDa(std::size_t count = 1);
  XSQLDA* Get() { return reinterpret_cast<XSQLDA*>(memory_.get()); }
  const XSQLDA* Get() const { return reinterpret_cast<const XSQLDA*>(memory_.get()); }
  // Pointer arithmetic instead of sqlvar[i]: the declared array has one element.
  XSQLVAR* Var(std::size_t index) { return Get()->sqlvar + index; }
  std::size_t Described() const { return static_cast<std::size_t>(Get()->sqld); }
  std::size_t Capacity() const { return static_cast<std::size_t>(Get()->sqln); }

 private:
  std::unique_ptr<std::max_align_t[]> memory_;
};

}  // namespace ovisto::fb::detail
