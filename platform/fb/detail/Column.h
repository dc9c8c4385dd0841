#pragma once

#include <memory>
#include <string>

#include <ibase.h>

#include "platform/fb/Field.h"
#include "platform/fb/detail/Charset.h"

namespace ovisto::fb::detail {

// One output column: the buffer the server fills and what is known about it.
struct Column {
  ColumnInfo info;
  short sqlType = 0;  // without the nullable bit
  short sqlSubType = 0;
  short sqlScale = 0;
  short sqlLength = 0;
  Charset charset = Charset::None;  // of the connection
  std::unique_ptr<char[]> data;
  short indicator = 0;
  std::string blobBytes;  // the whole blob of the current row, read at fetch

  bool IsNull() const { return indicator < 0; }
  short TextCharsetId() const { return static_cast<short>(sqlSubType & 0xFF); }
};

}  // namespace ovisto::fb::detail
