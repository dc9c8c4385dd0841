#include "service/methods/cash/PendingSummaries.h"

#include <string>

namespace ovisto {
namespace {

constexpr const char* kOverdue = "AND FECHA < CAST('NOW' AS DATE)";
constexpr const char* kNotYetDue = "AND FECHA >= CAST('NOW' AS DATE)";

// The unsettled due items of one table, overdue or not yet due: `settled` is the column that
// stays 'N' until the item is collected or paid.
Query DueItems(const std::string& table, const std::string& alias, const std::string& settled,
               const char* when) {
  return Select({Line("SELECT COUNT(*) AS NUMERO, SUM(IMPORTE) AS IMPORTE "),
                 Line("FROM ", table, " ", alias, " "),
                 Line("LEFT JOIN VENCIMIENTO V ON ", alias, ".VENCIMIENTO_=V.VENCIMIENTO_ "),
                 Line("WHERE ", settled, " = 'N' "), Line(when)});
}

// How many and how much: the two keys of one statement, added as soon as it has run (a total
// over no row reads 0).
AnswerParts CountAndAmount(Query query, const std::string& countKey, const std::string& amountKey) {
  const std::string count = countKey + "_NUMERO";
  const std::string amount = amountKey + "_IMPORTE";
  return {
      Values(std::move(query), {IntegerValue(count, "NUMERO"), FloatValue(amount, "IMPORTE")}),
      Computed(countKey, {count}, [count](const Options& v) { return Answer(v.Integer(count)); }),
      Computed(amountKey, {amount},
               [amount](const Options& v) { return Answer(v.Float(amount)); })};
}

AnswerParts Joined(std::initializer_list<AnswerParts> lists) {
  AnswerParts all;
  for (const auto& list : lists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

// No request: nothing is parsed and no key is read.
const std::vector<FrameStep> kWithoutRequest = {FrameStep::SessionCheck, FrameStep::SessionValues,
                                                FrameStep::Connection, FrameStep::Statements,
                                                FrameStep::SuccessRecord};

}  // namespace

const DataMethod kGetCobrosPendientesResumen =
    DataMethod("GetCobrosPendientesResumen")
        .WithoutRequest()
        .Steps(kWithoutRequest)
        .Answer(Joined(
            {CountAndAmount(DueItems("VENCIMIENTOCOBRO", "VC", "COBRADO", kOverdue), "NCV", "ICV"),
             CountAndAmount(DueItems("VENCIMIENTOCOBRO", "VC", "COBRADO", kNotYetDue), "NCP",
                            "ICP"),
             CountAndAmount(DueItems("VENCIMIENTOTPV", "VT", "COBRADO", kOverdue), "NCTV", "ICTV"),
             CountAndAmount(DueItems("VENCIMIENTOTPV", "VT", "COBRADO", kNotYetDue), "NCTP",
                            "ICTP")}))
        .SuccessLog("GetCobrosPendientesResumen")
        .ErrorLog(ErrorRecord::WriteLog);

const DataMethod kGetPagosPendientesResumen =
    DataMethod("GetPagosPendientesResumen")
        .WithoutRequest()
        .Steps(kWithoutRequest)
        .Answer(Joined(
            {CountAndAmount(DueItems("VENCIMIENTOPAGO", "VP", "PAGADO", kOverdue), "NPV", "IPV"),
             CountAndAmount(DueItems("VENCIMIENTOPAGO", "VP", "PAGADO", kNotYetDue), "NPP",
                            "IPP")}))
        .SuccessLog("GetPagosPendientesResumen")
        .ErrorLog(ErrorRecord::WriteLog);

}  // namespace ovisto
