#pragma once

#include <ostream>

#include "shared/business/BusinessObject.h"

namespace ovisto {

// The three state flags of a business object, compared and printed together.
struct Flags {
  bool empty;
  bool modified;
  bool loaded;
  friend bool operator==(const Flags&, const Flags&) = default;
  friend void PrintTo(const Flags& flags, std::ostream* out) {
    *out << "{empty " << flags.empty << ", modified " << flags.modified << ", loaded "
         << flags.loaded << "}";
  }
};

inline Flags FlagsOf(const TObjetoGestion& object) {
  return {object.IsEmpty(), object.IsModified(), object.IsLoaded()};
}

}  // namespace ovisto
