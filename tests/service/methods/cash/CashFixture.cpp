/*
 * Helpers shared by the cash tests: a GET that carries only the session id, a check on the dump
 * folder, a date relative to today, and a sort of answer rows.
 */
#include "tests/service/methods/cash/CashFixture.h"

#include <algorithm>
#include <filesystem>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/LoopbackServer.h"

namespace ovisto::testing {

Json CashFixture::CallWithoutRequest(const std::string& method) {
  // RestTarget gets no parameters, so the target is the method alone followed by ?sid.
  const Response response = client_->Get(RestTarget(method) + "?sid=" + sid_);
  EXPECT_EQ(response.result_int(), 200u) << method << " " << response.body();
  return Json::parse(response.body())["result"][0];
}

bool CashFixture::Dumped(const std::string& fileName) const {
  return std::filesystem::exists(frame_->dumpFolder / fileName);
}

std::string Day(int days) {
  return rtl::FormatDateTime("dd/mm/yyyy", rtl::Date() + days, rtl::ServiceFormatSettings());
}

Json SortedBy(Json rows, const std::string& key) {
  // std::sort is not stable, so rows with equal keys may come out in any order.
  std::sort(rows.begin(), rows.end(),
            [&](const Json& a, const Json& b) { return a[key] < b[key]; });
  return rows;
}

}  // namespace ovisto::testing
