/*
 * Holds the values of a statement's named parameters and lays them into the described XSQLDA just
 * before execution. The constructor maps each '?' position to the index of its name, so a name
 * used twice feeds two slots from one value, and saves each slot's described type, length,
 * sub-type and scale. Bind rewrites every XSQLVAR from the current values on each call, pointing
 * it at the slot's indicator and at the value's own storage, the slot's null buffer or a freshly
 * written blob id.
 */
#include "platform/fb/detail/InputParameters.h"

#include <algorithm>

#include "platform/fb/DbError.h"
#include "platform/fb/detail/NamedParameters.h"
#include "platform/rtl/AsciiCase.h"

namespace ovisto::fb::detail {

namespace {
constexpr std::size_t kMaxTextLength = 32765;
}

InputParameters::InputParameters(std::vector<std::string> positions, std::vector<std::string> names,
                                 SqlDa described)
    : names_(std::move(names)),
      values_(names_.size()),
      slots_(positions.size()),
      sqlda_(std::move(described)) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    auto& slot = slots_[i];
    const XSQLVAR* var = sqlda_.Var(i);
    slot.valueIndex = static_cast<std::size_t>(Find(positions[i]));
    // The low bit of sqltype marks a variable that has a null indicator; it is stripped here and
    // set again by Bind.
    slot.describedType = static_cast<short>(var->sqltype & ~1);
    slot.describedLength = var->sqllen;
    slot.describedSubType = var->sqlsubtype;
    slot.describedScale = var->sqlscale;
    // Zeroed room for the described length plus a two-byte length prefix, pointed at when the
    // value is NULL.
    slot.nullData.assign(static_cast<std::size_t>(var->sqllen) + sizeof(ISC_USHORT), 0);
  }
}

// Names are stored upper-cased, so the lookup ignores ASCII case; an unknown name gives -1.
int InputParameters::Find(std::string_view name) const {
  const auto upper = rtl::ToUpperAscii(name);
  const auto found = std::find(names_.begin(), names_.end(), upper);
  return found == names_.end() ? -1 : static_cast<int>(found - names_.begin());
}

void InputParameters::ClearAll() {
  for (auto& value : values_) value = ParameterValue{};
}

XSQLDA* InputParameters::Bind(const BlobWriter& writeBlob) {
  if (slots_.empty()) return nullptr;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    auto& slot = slots_[i];
    auto& value = values_[slot.valueIndex];
    XSQLVAR* var = sqlda_.Var(i);
    var->sqlind = &slot.indicator;
    if (value.isNull) {
      slot.indicator = -1;
      // The described type is put back because an earlier non-NULL Bind may have replaced it.
      var->sqltype = static_cast<short>(slot.describedType | 1);
      var->sqllen = slot.describedLength;
      var->sqlsubtype = slot.describedSubType;
      var->sqlscale = slot.describedScale;
      var->sqldata = slot.nullData.data();
      continue;
    }
    slot.indicator = 0;
    var->sqlscale = 0;
    // Text for a BLOB parameter is first written as a blob; the id is kept in the slot so sqldata
    // still points at it when the statement executes.
    if (value.sqlType == SQL_TEXT && slot.describedType == SQL_BLOB) {
      slot.blobId = writeBlob(value.text);
      var->sqltype = SQL_BLOB | 1;
      var->sqlsubtype = slot.describedSubType;
      var->sqllen = sizeof(ISC_QUAD);
      var->sqldata = reinterpret_cast<ISC_SCHAR*>(&slot.blobId);
    } else if (value.sqlType == SQL_TEXT) {
      if (value.text.size() > kMaxTextLength) {
        throw DbError("bind parameter " + names_[slot.valueIndex],
                      "text of " + std::to_string(value.text.size()) + " bytes is longer than " +
                          std::to_string(kMaxTextLength) + " and the parameter is not a BLOB");
      }
      var->sqltype = SQL_TEXT | 1;
      var->sqlsubtype = value.sqlSubType;
      var->sqllen = static_cast<short>(value.text.size());
      // sqldata points into the stored value, so values_ must not change between Bind and
      // execution.
      var->sqldata = value.text.data();
    } else {
      var->sqltype = static_cast<short>(value.sqlType | 1);
      var->sqlsubtype = 0;
      var->sqllen = value.fixedLength;
      var->sqldata = reinterpret_cast<ISC_SCHAR*>(value.fixed);
    }
  }
  return sqlda_.Get();
}

}  // namespace ovisto::fb::detail
