#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <ibase.h>

#include "platform/fb/detail/Charset.h"
#include "platform/fb/detail/SqlDa.h"

namespace ovisto::fb::detail {

// The value of one named parameter, already in the server's encoding.
struct ParameterValue {
  bool isNull = true;
  short sqlType = 0;
  short sqlSubType = 0;
  alignas(8) unsigned char fixed[sizeof(ISC_TIMESTAMP) > 8 ? sizeof(ISC_TIMESTAMP) : 8] = {};
  short fixedLength = 0;
  std::string text;  // for SQL_TEXT, in the connection's character set
};

// Named values bound to the positional '?' of a prepared statement.
class InputParameters {
 public:
  // `positions`: the name of each '?'; `names`: the distinct names; `described`: what the
  // server described for each '?'.
  InputParameters(std::vector<std::string> positions, std::vector<std::string> names,
                  SqlDa described);

  const std::vector<std::string>& Names() const { return names_; }
  // Index of the name, or -1.
  int Find(std::string_view name) const;
  ParameterValue& Value(std::size_t index) { return values_[index]; }
  void ClearAll();

  // Points the XSQLDA at the current values. Text for a BLOB position becomes a new blob
  // through `writeBlob`. Returns nullptr when there are no parameters.
  using BlobWriter = std::function<ISC_QUAD(std::string_view)>;
  XSQLDA* Bind(const BlobWriter& writeBlob);

 private:
  struct Slot {
    std::size_t valueIndex = 0;
    short describedType = 0;  // without the nullable bit
    short describedLength = 0;
    short describedSubType = 0;
    short describedScale = 0;
    std::vector<char> nullData;  // room for the described type when the value is NULL
    ISC_QUAD blobId{};
    short indicator = 0;
  };

  std::vector<std::string> names_;
  std::vector<ParameterValue> values_;
  std::vector<Slot> slots_;
  SqlDa sqlda_;
};

}  // namespace ovisto::fb::detail
