/*
 * Allocates a zeroed XSQLDA with room for count variables, in max_align_t units so that the block
 * is aligned for it.
 */
#include "platform/fb/detail/SqlDa.h"

#include <cstring>

namespace ovisto::fb::detail {

SqlDa::SqlDa(std::size_t count) {
  // One XSQLVAR is reserved even when zero are asked for.
  if (count == 0) count = 1;
  const std::size_t bytes = XSQLDA_LENGTH(count);
  const std::size_t units = (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
  memory_ = std::make_unique<std::max_align_t[]>(units);
  std::memset(memory_.get(), 0, units * sizeof(std::max_align_t));
  Get()->version = SQLDA_VERSION1;
  Get()->sqln = static_cast<ISC_SHORT>(count);
}

}  // namespace ovisto::fb::detail
