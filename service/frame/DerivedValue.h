#pragma once
// A value of the call computed from other values when the answer's parts reach it, for the
// statements, keys and log text that come after it: a search text in upper case, a day that
// takes its time of day from another key.
//
//   Answer({Derived("DESDE", ValueKind::DateText, {"FI", "HI"}, FirstDayWithTime),
//           Rows("DATA", Select({... Line("...").Bind("HORA_DESDE", TimestampOf("DESDE"))}),
//                fields)})
//
// The part is a value built once when the service starts and shared read-only by every call; its
// function must be safe to run from several calls at once. It reads only the names in `uses`.
// A failure the function recovers from is written through the `log` it is given (a level-0
// record of the call, as a Guarded part writes); a failure it throws ends the call like any
// other part's.

#include <functional>
#include <string>
#include <vector>

#include "service/frame/AnswerParts.h"
#include "service/frame/Options.h"
#include "service/frame/RowConversion.h"

namespace ovisto {

using FailureLog = std::function<void(const std::string& text)>;
using DeriveFunction = std::function<OptionValue(const Options& values, const FailureLog& log)>;

// Sets the call value `name` of `kind` (String, Float, Integer or DateText, as row values) to
// what `derive` makes of the values named in `uses`. Before the part runs the value holds the
// empty value of its kind.
AnswerPart Derived(std::string name, ValueKind kind, std::vector<std::string> uses,
                   DeriveFunction derive);

}  // namespace ovisto
