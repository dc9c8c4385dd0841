#pragma once
// A check of the call's values between the parts of an answer: a value that one branch of a
// statement needs in another kind than the request gives it (an identifier bound as an integer
// for one grouping and as a text for another) is checked before any statement runs, with the
// message of its conversion, while the statement's parameter itself never fails.
//
//   Check({"GR", "ID"}, [](const Options& v) { if (v.Text("GR") == "CAJA") StrToInt(v.Text("ID"));
//   })
//
// A value built once and shared read-only by every call, like every part (AnswerParts.h).

#include <functional>
#include <string>
#include <vector>

#include "service/frame/AnswerParts.h"

namespace ovisto {

// Adds nothing to the answer; when `check` throws, the call fails with its message. `uses` names
// the call values it reads.
AnswerPart Check(std::vector<std::string> uses, std::function<void(const Options& values)> check);

}  // namespace ovisto
