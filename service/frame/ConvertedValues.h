#pragma once
// Call values converted from the text of an option key while the answer is built, for a key whose
// text picks a branch of a statement and, in one branch, is bound as a number (an "ID" that is a
// salon number, or empty for the tickets without salon). The key stays a text, so conditions
// compare it as sent; the part placed in that branch converts it, and a text that does not
// convert fails the call with the conversion's message instead of keeping a preset.
//
//   When(TextNotEmpty("ID"), {IntegerFromText("ID_SALON", "ID"),
//                             Rows("DATA", Select({Line("... WHERE S.SALON_=:ID ")
//                                                      .Bind("ID", IntegerOf("ID_SALON"))}), ...)})
//
// A value, built once when the service starts and shared read-only by every call; it runs on the
// call's own values. It fails by throwing rtl's conversion error, which the frame answers.

#include <string>

#include "service/frame/AnswerParts.h"

namespace ovisto {

// Sets the row value `valueName` (an integer; 0 until the part runs) to the text of `option` read
// as rtl::StrToInt does; a text that is no integer fails the call with
// "'<text>' is not a valid integer value".
AnswerPart IntegerFromText(std::string valueName, std::string option);

}  // namespace ovisto
