#pragma once
// A time of day sent beside a date key ("HI" beside "FI"): the moment the statement reads keeps
// the day of the date and takes the time of day of the key. A time that does not read is logged
// and the date keeps its own time; the call goes on either way.
//
//   .Keys({DateKey("FI", "01-01-2020 00:00:00"), TimeTextKey("HI"), ...})
//   .Answer({DateWithTimeOf("DESDE", "FI", "HI", "Error convirtiendo hora inicial: "),
//            Rows("DATA", Select({...,
//                Line("AND ( CAST(FECHA AS TIME) >= CAST(:HORA_DESDE AS TIME) ) ")
//                    .When(TimeTextGiven("HI")).Bind("HORA_DESDE", TimestampOf("DESDE")),
//                ...}), fields)})
//
// Declarations are values built once and shared read-only by every call.

#include <string>

#include "service/frame/AnswerParts.h"
#include "service/frame/Options.h"
#include "service/frame/StatementText.h"

namespace ovisto {

// A text key whose preset no request can hold (the request cleaning drops control characters),
// so that the call can tell whether the request held it, whatever its value.
OptionKey TimeTextKey(std::string name);

// The request held the time-of-day key, whether or not its value reads as a time.
OptionTest TimeTextGiven(std::string timeKey);

// Sets the call value `value` (a moment) to the date of `dateKey` with the time of day of
// `timeKey` when the request held that key and it reads as a date and time (the service's
// settings); when it does not read, writes the level-0 record "<failureText><message>" and
// `value` is `dateKey` as it is; without the key, `value` is `dateKey`. It adds no answer key.
AnswerPart DateWithTimeOf(std::string value, std::string dateKey, std::string timeKey,
                          std::string failureText);

}  // namespace ovisto
