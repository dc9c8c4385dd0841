#pragma once
// Option keys that narrow a period to a time of day ("HI" and "HF" beside "FI" and "FF"): they
// have no preset, and a statement line that compares the time of day is added only when the
// request gave one that converts. Values, shared read-only like every declaration.

#include <string>

#include "service/frame/Options.h"
#include "service/frame/StatementText.h"

namespace ovisto {

// A date-and-time key without a preset: until the request gives a value that converts it holds
// no moment (its text in a log record is then meaningless; log the request's own keys instead).
OptionKey TimeOfDayKey(std::string name);

// The key holds a moment the request gave. Its probe is a given time: the branch without the
// key only leaves its line out of the statement.
OptionTest TimeOfDayGiven(std::string name);

// The day of `dayOption` at the time of day of `timeOption`, bound as a time stamp.
ParamSource DayAtTimeOf(std::string dayOption, std::string timeOption);

}  // namespace ovisto
