/*
 * Defines the per-group sums of cash movements over a period and the detail of one group's
 * movements. GR picks the grouping, and with it the select, join, filter and order lines that go
 * into each statement. An unknown GR fails before either statement runs. The detail converts the
 * text key ID into the integer ID_GRUPO that its filter binds.
 */
#include "service/methods/cash/CashMovements.h"

#include "service/frame/ConvertedValues.h"
#include "service/methods/common/OptionKeys.h"

namespace ovisto {
namespace {

// "GR" names the grouping exactly, upper case. Any other text is refused before a statement
// runs: the sums would name groups they never define, and the list would answer every movement
// of the period although the client asked for one group.
OptionKey GroupingKey() {
  // An absent GR counts as CAJA.
  return TextKey("GR", "CAJA");
}
constexpr const char* kUnknownGrouping =
    "Valor no permitido en la clave \"GR\" (se admite: CAJA, SERIE, TURNO, CONCEPTO)";

const OptionTest kBySeries = TextIs("GR", "SERIE");
const OptionTest kByShift = TextIs("GR", "TURNO");
const OptionTest kByConcept = TextIs("GR", "CONCEPTO");
const OptionTest kByTill = TextIs("GR", "CAJA");
// Once an unknown grouping has been refused, whatever is not one of the other three is the till.
const OptionTest kOtherwiseByTill = AllOf(AllOf(Not(kBySeries), Not(kByShift)), Not(kByConcept));

// Fails when GR is none of the four names in exact case. For example, "caja" is not kByTill and is
// none of the other three, so it is refused.
AnswerPart RefuseUnknownGrouping() {
  return When(AllOf(Not(kByTill), kOtherwiseByTill), {Fail(kUnknownGrouping)});
}

// Till grouping uses an INNER JOIN on CAJA, so movements of a till missing from CAJA drop out.
// Shift grouping leaves the description empty. The CASE sums give null for a group with no cash-in
// or no cash-out. A movement whose concept is missing adds to neither column.
const Query kGroupSums = Select(
    {Line("SELECT "), Line(" C.CAJA_ AS GRUPO, C.NOMBRE AS DESCRIPCION,").When(kOtherwiseByTill),
     Line(" S.SERIE_ AS GRUPO, S.DESCRIPCION AS DESCRIPCION, ").When(kBySeries),
     Line(" TURNO_ AS GRUPO, '' AS DESCRIPCION, ").When(kByShift),
     Line(" MC.CONCEPTO_ AS GRUPO, CMC.DESCRIPCIONCONCEPTO AS DESCRIPCION, ").When(kByConcept),
     Line(" SUM(CASE CMC.TIPOMOVIMIENTO WHEN 0 THEN IMPORTE ELSE null END) AS INGRESOS, "),
     Line(" SUM(CASE CMC.TIPOMOVIMIENTO WHEN 1 THEN IMPORTE ELSE null END) AS RETIRADAS "),
     Line("FROM MOVIMIENTOCAJA MC "),
     Line("LEFT JOIN CONCEPTOMOVIMIENTOCAJA CMC ON MC.CONCEPTO_=CMC.CONCEPTO_ "),
     Line("INNER JOIN CAJA C ON MC.CAJA_=C.CAJA_ ").When(kOtherwiseByTill),
     Line("LEFT JOIN SERIE S ON MC.SERIE_=S.SERIE_ ").When(kBySeries), Line("WHERE 1=1 "),
     FromFirstDay("AND ( CAST(FECHAHORA AS DATE) >= :FECHA_DESDE ) "),
     UpToLastDay("AND ( CAST(FECHAHORA AS DATE) <= :FECHA_HASTA ) "),
     Line("GROUP BY GRUPO, DESCRIPCION "), Line("ORDER BY GRUPO ASC")});

// The movement's group column: the filter binds the number "ID" converted to ID_GRUPO.
StatementLine GroupFilter(const char* column, OptionTest grouping) {
  // Builds, for example, " AND MC.CAJA_ = :ID " for the till grouping. The line is included only
  // under that grouping and binds the converted group number.
  return Line(" AND ", column, " = :ID ")
      .When(std::move(grouping))
      .Bind("ID", IntegerOf("ID_GRUPO"));
}
StatementLine GroupOrder(const char* column, OptionTest grouping) {
  return Line(" ORDER BY ", column, " ASC").When(std::move(grouping));
}

// Only the chosen grouping's filter and order apply, so exactly one filter and one ORDER BY follow
// the period lines.
const Query kGroupMovements =
    Select({Line("SELECT "), Line(" * "), Line("FROM MOVIMIENTOCAJA MC"),
            Line("LEFT JOIN CONCEPTOMOVIMIENTOCAJA CMC ON CMC.CONCEPTO_=MC.CONCEPTO_"),
            Line("WHERE 1=1 "), FromFirstDay("AND ( CAST(FECHAHORA AS DATE) >= :FECHA_DESDE ) "),
            UpToLastDay("AND ( CAST(FECHAHORA AS DATE) <= :FECHA_HASTA ) "),
            GroupFilter("MC.CAJA_", kByTill), GroupFilter("MC.SERIE_", kBySeries),
            GroupFilter("MC.TURNO_", kByShift), GroupFilter("MC.CONCEPTO_", kByConcept),
            GroupOrder("MC.CAJA_", kByTill), GroupOrder("MC.SERIE_", kBySeries),
            GroupOrder("MC.TURNO_", kByShift), GroupOrder("MC.CONCEPTO_", kByConcept)});

// "R" for a cash-out; a cash-in, and a movement whose concept is missing, read "I".
AnswerField MovementKind() {
  // TIPOMOVIMIENTO comes from the concept join, so a movement with no matching concept reads it as
  // null.
  return FromRow("tipo", {"TIPOMOVIMIENTO"}, [](const fb::Statement& row, const Options&) {
    const fb::Field kind = row.Field("TIPOMOVIMIENTO");
    return Answer(!kind.IsNull() && kind.AsInt64() == 1 ? "R" : "I");
  });
}

}  // namespace

// The first day is required and the last day is not. The refusal comes first in the answer, so an
// unknown grouping fails before the sums run. Errors are logged under the name GetMovimientosCaja.
const DataMethod kGetMovimientosCajaGrupo =
    DataMethod("GetMovimientosCajaGrupo")
        .Keys({FirstDayKey().Required(kMissingFirstDay), LastDayKey(), GroupingKey()})
        .Answer({RefuseUnknownGrouping(),
                 Rows("DATA", kGroupSums,
                      {AsString("etiqueta", "GRUPO"), AsString("nombre", "DESCRIPCION"),
                       AsFloat("ingreso", "INGRESOS"), AsFloat("retirada", "RETIRADAS")})})
        .SuccessLog("GetMovimientosCaja ", Opt("GR"))
        .ErrorLog(ErrorRecord::WriteLogBD, "GetMovimientosCaja");

// ID is required as text and is converted into ID_GRUPO before the rows. Both date fields are
// guarded, so a row with an unreadable date lacks that key.
const DataMethod kGetMovimientosCajaDetalle =
    DataMethod("GetMovimientosCajaDetalle")
        .Keys({FirstDayKey().Required(kMissingFirstDay), LastDayKey(), GroupingKey(),
               TextKey("ID").Required("Debe seleccionar un identificador")})
        .Answer({RefuseUnknownGrouping(), IntegerFromText("ID_GRUPO", "ID"),
                 Rows("DATA", kGroupMovements,
                      {MovementKind(), AsInteger("caja", "CAJA_"), AsInteger("turno", "TURNO_"),
                       AsString("almacen", "ALMACEN_"), AsInteger("serie", "SERIE_"),
                       AsDateText("fecha_apertura", "FECHA_APERTURA_", "dd/mm/yyyy").Guarded(),
                       AsInteger("movimiento", "MOVIMIENTO_"),
                       AsDateText("fecha_hora", "FECHAHORA").Guarded(),
                       AsString("concepto", "CONCEPTO_"), AsString("descripcion", "DESCRIPCION"),
                       AsString("referencia", "REFERENCIA"), AsFloat("importe", "IMPORTE"),
                       AsFloat("contado", "CONTADO"), AsFloat("tarjeta", "TARJETA"),
                       AsInteger("cliente", "CLIENTE_"),
                       AsString("descripcion_concepto", "DESCRIPCIONCONCEPTO")})})
        .SuccessLog("GetMovimientosCajaDetalle ", Opt("GR"))
        .ErrorLog(ErrorRecord::WriteLogBD);

}  // namespace ovisto
