#include "service/methods/catalogue/AuditLog.h"

#include <utility>

#include "service/frame/DateWithTime.h"
#include "service/methods/common/OptionKeys.h"

namespace ovisto {
namespace {

// The period's bounds: FI and FF with the times of day of HI and HF when given.
constexpr const char* kFrom = "DESDE";
constexpr const char* kUpTo = "HASTA";

// The text holds `part` (exact, case-sensitive).
OptionTest TextHolds(std::string option, std::string part) {
  return {{option},
          [option, part](const Options& values) {
            return values.Text(option).find(part) != std::string::npos;
          },
          {{option, part}, {option, std::string("?")}}};
}

// One fixed line per kind of operation that TD names; TD itself never enters the statement.
StatementLine KindLine(const char* kind) {
  return Line("OR CODOPER LIKE '", kind, "%' ").When(TextHolds("TD", kind));
}

const Query kEntries =
    Select({Line("SELECT "),
            Line("FECHA, COALESCE(USUARIO, 'ADMIN') AS USUARIO, COALESCE(NOMUSR, 'ADMIN') AS "
                 "NOMUSR, DESCOPER, APP "),
            Line("FROM LOG "), Line("WHERE 1=1 "),
            Line("AND ( CAST(FECHA AS TIMESTAMP) >= :FECHA_DESDE ) ")
                .When(DateSet(kFrom))
                .Bind("FECHA_DESDE", TimestampOf(kFrom)),
            Line("AND ( CAST(FECHA AS TIMESTAMP) <= :FECHA_HASTA ) ")
                .When(DateSet(kUpTo))
                .Bind("FECHA_HASTA", TimestampOf(kUpTo)),
            Line("AND ( CAST(FECHA AS TIME) >= CAST(:HORA_DESDE AS TIME) ) ")
                .When(TimeTextGiven("HI"))
                .Bind("HORA_DESDE", TimestampOf(kFrom)),
            Line("AND ( CAST(FECHA AS TIME) <= CAST(:HORA_HASTA AS TIME) ) ")
                .When(TimeTextGiven("HF"))
                .Bind("HORA_HASTA", TimestampOf(kUpTo)),
            Line("AND (1=0 "), KindLine("CANCEL"), KindLine("INS"), KindLine("UPD"),
            KindLine("DEL"), KindLine("PRINT"), Line(" )"), Line("ORDER BY FECHA DESC")})
        .Counted()
        .Dump("query_resument_log.sql");

}  // namespace

// With no kind named in TD the filter starts from 1=0 and matches no entry. The time-of-day lines
// compare the time alone, on every day of the period; an HI or HF that does not read is logged
// and its line still runs with the date's own time.
const DataMethod kGetLog =
    DataMethod("GetLog")
        .Keys({FirstDayKey().Required(kMissingFirstDay), LastDayKey(), TimeTextKey("HI"),
               TimeTextKey("HF"), TextKey("TD", "--noID--"),
               PageSizeKey().Required(kMissingPageSize), PageKey()})
        .Answer({DateWithTimeOf(kFrom, "FI", "HI", "Error convirtiendo hora inicial: "),
                 DateWithTimeOf(kUpTo, "FF", "HF", "Error convirtiendo hora final: "),
                 Rows("DATA", kEntries,
                      {AsDateText("fecha", "FECHA").Guarded(), AsString("usuario", "USUARIO"),
                       AsString("nombre", "NOMUSR"), AsString("descripcion", "DESCOPER"),
                       AsString("aplicacion", "APP")})})
        .SuccessLog("GetLog ")
        .ErrorLog(ErrorRecord::WriteLog);

}  // namespace ovisto
