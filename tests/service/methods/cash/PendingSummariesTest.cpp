/*
 * Tests the two summary methods, GetCobrosPendientesResumen for collections and
 * GetPagosPendientesResumen for payments. They are called without a request, and each figure is
 * split into overdue and not yet due counts and amounts. The cases apply their ChangeErp changes
 * in turn, and the changes add up, so each case's expected figures rest on every change made
 * before it. Answers are compared as dumped text after TIMEST is removed, so key order and whether
 * a number is an integer or a floating value both matter. Further tests cover a failing step part
 * way through and calls made without a login.
 */
#include <gmock/gmock.h>

#include "tests/service/methods/cash/CashFixture.h"
#include "tests/support/LoopbackServer.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;

// Due items of the data set, by their date relative to today:
//   collections      1: -10, 181.50 | 2: today, 44 | 3: +20, 242 collected
//   point of sale    4: -1, 22      | 5: +5, 15
//   payments         6: -5, 1000    | 7: +30, 605  | 8: -40, 99.90 paid
using PendingSummariesTest = CashFixture;

TEST_F(PendingSummariesTest, OverdueAndNotYetDueCountsAndAmounts) {
  struct Case {
    std::string change;
    Json collections;
    Json payments;
  };
  // The first case follows the data set. NCV and ICV take item 1 (-10, 181.5), NCP and ICP item 2
  // (today, 44), the TV pair item 4 (-1, 22) and the TP pair item 5 (+5, 15). On the payments
  // side, NPV and IPV take item 6 and NPP and IPP take item 7. Items 3 and 8 are already settled
  // and count nowhere.
  const std::vector<Case> cases = {
      {"", Json::parse(R"({"NCV":1,"ICV":181.5,"NCP":1,"ICP":44,"NCTV":1,"ICTV":22,
                       "NCTP":1,"ICTP":15})"),
       Json::parse(R"({"NPV":1,"IPV":1000,"NPP":1,"IPP":605})")},
      // due today is not yet due, due yesterday is overdue
      {"UPDATE VENCIMIENTO SET FECHA = CURRENT_DATE WHERE VENCIMIENTO_ IN (1, 6);\n"
       "UPDATE VENCIMIENTO SET FECHA = CURRENT_DATE - 1 WHERE VENCIMIENTO_ IN (2, 5, 7);\n",
       Json::parse(R"({"NCV":1,"ICV":44,"NCP":1,"ICP":181.5,"NCTV":2,"ICTV":37,
                       "NCTP":0,"ICTP":0})"),
       Json::parse(R"({"NPV":1,"IPV":605,"NPP":1,"IPP":1000})")},
      // nothing overdue: those figures are zeros, as numbers (the changes of the cases add up:
      // the due dates of the case before go back to the fixture's first)
      {"UPDATE VENCIMIENTO SET FECHA = CURRENT_DATE - 10 WHERE VENCIMIENTO_ = 1;\n"
       "UPDATE VENCIMIENTO SET FECHA = CURRENT_DATE WHERE VENCIMIENTO_ = 2;\n"
       "UPDATE VENCIMIENTO SET FECHA = CURRENT_DATE + 5 WHERE VENCIMIENTO_ = 5;\n"
       "UPDATE VENCIMIENTO SET FECHA = CURRENT_DATE - 5 WHERE VENCIMIENTO_ = 6;\n"
       "UPDATE VENCIMIENTO SET FECHA = CURRENT_DATE + 30 WHERE VENCIMIENTO_ = 7;\n"
       "UPDATE VENCIMIENTO SET COBRADO = 'S' WHERE VENCIMIENTO_ IN (1, 4);\n"
       "UPDATE VENCIMIENTO SET PAGADO = 'S' WHERE VENCIMIENTO_ = 6;\n",
       Json::parse(R"({"NCV":0,"ICV":0,"NCP":1,"ICP":44,"NCTV":0,"ICTV":0,"NCTP":1,"ICTP":15})"),
       Json::parse(R"({"NPV":0,"IPV":0,"NPP":1,"IPP":605})")},
      // nothing unsettled at all
      {"UPDATE VENCIMIENTO SET COBRADO = 'S', PAGADO = 'S';\n",
       Json::parse(R"({"NCV":0,"ICV":0,"NCP":0,"ICP":0,"NCTV":0,"ICTV":0,"NCTP":0,"ICTP":0})"),
       Json::parse(R"({"NPV":0,"IPV":0,"NPP":0,"IPP":0})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // The first case has no change and runs on the fixture's data as loaded.
    if (!c.change.empty()) ChangeErp(c.change);
    // Both methods are called for each case, in this order, which the expected log below relies
    // on.
    for (const auto& [method, expected] : {std::pair{"GetCobrosPendientesResumen", c.collections},
                                           std::pair{"GetPagosPendientesResumen", c.payments}}) {
      SCOPED_TRACE(method);
      Json answer = CallWithoutRequest(method);
      ASSERT_TRUE(answer.contains("TIMEST")) << answer.dump();
      EXPECT_EQ(Keys(answer).front(), "TIMEST");
      answer.erase("TIMEST");
      // Comparing dumped text makes 0 and 0.0 differ, which is how the zero cases check that zeros
      // come back as integers.
      EXPECT_EQ(answer.dump(), expected.dump());  // the same keys, order and number kinds
    }
    // Each summary call logs one level-2 record whose text is only the method's name.
    EXPECT_THAT(TakeLog(),
                ElementsAre(LogRecord{2, "JDOE", "1-Tienda", "GetCobrosPendientesResumen", true},
                            LogRecord{2, "JDOE", "1-Tienda", "GetPagosPendientesResumen", true}));
  }
}

TEST_F(PendingSummariesTest, AFailureKeepsTheFiguresAlreadyAnswered) {
  // Dropping the point-of-sale table makes the point-of-sale step fail after the invoice figures
  // have been computed.
  ChangeErp("DROP VIEW VIEW_VENCIMIENTOS;\nDROP TABLE VENCIMIENTOTPV;\n");
  const Json answer = CallWithoutRequest("GetCobrosPendientesResumen");
  // NCV, ICV, NCP and ICP come before ERROR, so the figures already computed stay in the answer
  // and the point-of-sale keys are missing.
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "NCV", "ICV", "NCP", "ICP", "ERROR"))
      << answer.dump();
  EXPECT_THAT(answer["ERROR"].get<std::string>(), ::testing::HasSubstr("VENCIMIENTOTPV"));
  // The failure is logged at level 0 with origin "Tienda" and false as the last field, unlike the
  // successful calls.
  EXPECT_THAT(TakeLog(), ElementsAre(LogRecord{0, "JDOE", "Tienda",
                                               "GetCobrosPendientesResumen error: " +
                                                   answer["ERROR"].get<std::string>(),
                                               false}));
}

TEST_F(PendingSummariesTest, WithoutLoginOnlyTheTimeIsAnswered) {
  for (const char* method : {"GetCobrosPendientesResumen", "GetPagosPendientesResumen"}) {
    // A plain GET without logging in still gets status 200, but result[0] holds only TIMEST, and
    // nothing is logged.
    const Response response = client_->Get(RestTarget(method));
    ASSERT_EQ(response.result_int(), 200u) << response.body();
    EXPECT_THAT(Keys(Json::parse(response.body())["result"][0]), ElementsAre("TIMEST"));
  }
  EXPECT_TRUE(TakeLog().empty());
}

}  // namespace
}  // namespace ovisto::testing
