/*
 * Builds two data methods over the period's sale documents. GetVentasAgrupadas sums amounts,
 * document counts and diners per till, series, shift, employee, locator or salon.
 * GetDocumentosVenta lists the documents of one such group, named by the "etiqueta" of a grouped
 * row. In both methods the GR option selects the columns, joins, filters and sort lines, and both
 * share the same period and closing-time lines. The kNumberedGroup test decides when ID must read
 * as an integer.
 */
#include "service/methods/sales/GroupedSales.h"

#include "service/methods/common/OptionKeys.h"
#include "service/methods/sales/SaleDocumentFilters.h"

namespace ovisto {
namespace {

// GR names the kind of group: CAJA, SERIE, TURNO, EMPLEADO, LOCALIZADOR or SALON, compared
// case-sensitively. A GetVentasAgrupadas statement needs one: any other GR leaves it without its
// grouping columns and the database refuses it, so only the six kinds are probed.
OptionTest GroupIs(const char* kind) {
  // TextIs compares the GR text to the kind exactly.
  OptionTest test = TextIs("GR", kind);
  // Replaces the probe values set by TextIs with the single pair GR = kind.
  test.probes = {{"GR", std::string(kind)}};
  // Returned by value, so each .When(GroupIs(...)) gets its own test.
  return test;
}

// Both methods: the period, and the time of day of the closing with TF "FT".
std::vector<StatementLine> DateLines() {
  // Called with no alias prefix, unlike the "DV." that GetVentasClientes passes. The lines
  // therefore fit both the VDV alias of GetVentasAgrupadas and the DV alias of GetDocumentosVenta.
  // In both methods they follow "WHERE 1=1" or a filter starting with AND.
  return Lines({PeriodLines(), ClosingTimeLines()});
}

// GR is required by both methods, each with its own message for a missing value.
OptionKey GroupKey(const char* missingMessage) {
  return TextKey("GR").Required(missingMessage);
}

// True for an empty ID. For EMPLEADO and SALON it selects the line for documents without a vendor
// or without a salon instead of the line that binds ID.
const OptionTest kWithoutId = Not(TextNotEmpty("ID"));
// Groups whose ID is a number: tills, series, shifts and (but the group without a salon) salons.
const OptionTest kNumberedGroup = OptionTest({"GR", "ID"}, [](const Options& v) {
  // The test reads both GR and ID, the names listed in its first argument.
  const std::string& kind = v.Text("GR");
  // For example, GR "SALON" with ID "3" is numbered, so IdIsAnInteger checks "3". GR "SALON" with
  // ID "" is not, so the empty text is not read as a number. EMPLEADO and LOCALIZADOR are never
  // numbered, because their IDs are bound as text.
  return kind == "CAJA" || kind == "SERIE" || kind == "TURNO" ||
         (kind == "SALON" && !v.Text("ID").empty());
});

}  // namespace

// Totals IMP_TICK and IMP_FACT over 'T' and 'F' documents only. The NULL in each ELSE keeps other
// types out of the sums and counts. IMPORTE is selected only for ordering EMPLEADO, LOCALIZADOR
// and SALON, and is not returned. CAJA, LOCALIZADOR and SALON use inner joins, so a document
// without a matching till or locator is left out. SERIE and EMPLEADO keep such documents. An
// EMPLEADO document with a NULL vendor gets etiqueta '' and the description 'SIN VENDEDOR', which
// matches the empty-ID vendor line of GetDocumentosVenta. TURNO drops shifts of 0 or below. HAVING
// keeps only groups with a ticket or an invoice.
const DataMethod kGetVentasAgrupadas =
    DataMethod("GetVentasAgrupadas")
        .Keys({GroupKey(kMissingGrouping), PageSizeKey(), PageKey(), SortDirectionKey(),
               FirstDayKey()
                   .Required(kMissingFirstDay)
                   .ReportedWhenInvalid("Error convirtiendo fecha inicial: "),
               LastDayKey().ReportedWhenInvalid("Error convirtiendo fecha final: "), FirstHourKey(),
               LastHourKey(), ClosingOrOpeningKey()})
        .Statement(Lines(
            {{Line("SELECT "),
              Line("VDV.CAJA_ AS AGRUPAR, C.NOMBRE AS DESCRIPCION, ").When(GroupIs("CAJA")),
              Line("VDV.SERIE_ AS AGRUPAR, S.DESCRIPCION AS DESCRIPCION, ").When(GroupIs("SERIE")),
              Line("VDV.TURNO AS AGRUPAR, '' AS DESCRIPCION,").When(GroupIs("TURNO")),
              Line("COALESCE(VDV.VENDEDOR_, '') AS AGRUPAR, COALESCE(V.NOMBRE, 'SIN VENDEDOR') AS "
                   "DESCRIPCION, ")
                  .When(GroupIs("EMPLEADO")),
              Line("VDV.LOCALIZADOR AS AGRUPAR, L.DESCLOC AS DESCRIPCION, ")
                  .When(GroupIs("LOCALIZADOR")),
              Line("SA.SALON_ AS AGRUPAR, SA.NOMBRE AS DESCRIPCION, ").When(GroupIs("SALON")),
              Line("SUM(IMPORTETOTAL) AS IMPORTE, "),
              Line("SUM(CASE VDV.TIPO WHEN 'T' THEN IMPORTETOTAL ELSE null END) AS IMP_TICK, "),
              Line("SUM(CASE VDV.TIPO WHEN 'F' THEN IMPORTETOTAL ELSE null END) AS IMP_FACT, "),
              Line("COUNT(CASE VDV.TIPO WHEN 'T' THEN 1 ELSE NULL END) AS NUM_TICK, "),
              Line("COUNT(CASE VDV.TIPO WHEN 'F' THEN 1 ELSE NULL END) AS NUM_FACT, "),
              Line("SUM(VDV.NCOMENSALES) AS NUM_COMENSALES "),
              Line("FROM VIEW_DOCS_VENTA VDV "),
              Line("INNER JOIN CAJA C ON VDV.CAJA_=C.CAJA_ ").When(GroupIs("CAJA")),
              Line("LEFT JOIN SERIE S ON VDV.SERIE_=S.SERIE_ ").When(GroupIs("SERIE")),
              Line("LEFT JOIN VENDEDOR V ON V.VENDEDOR_=VDV.VENDEDOR_ ").When(GroupIs("EMPLEADO")),
              Line("INNER JOIN LOCALIZADOR L ON L.LOCALIZADOR_=VDV.LOCALIZADOR ")
                  .When(GroupIs("LOCALIZADOR")),
              Line("INNER JOIN LOCALIZADOR L ON L.LOCALIZADOR_=VDV.LOCALIZADOR ")
                  .When(GroupIs("SALON")),
              Line("LEFT JOIN SALON SA ON SA.SALON_=L.SALON ").When(GroupIs("SALON")),
              Line("WHERE 1=1 "),
              Line(" AND VDV.TURNO>0").When(GroupIs("TURNO"))},
             DateLines(),
             {Line("GROUP BY AGRUPAR, DESCRIPCION"),
              Line("HAVING ((COUNT(CASE VDV.TIPO WHEN 'T' THEN 1 ELSE NULL END)>0 "),
              Line("OR COUNT(CASE VDV.TIPO WHEN 'F' THEN 1 ELSE NULL END)>0)) "),
              // tills, series and shifts by their own value; the others by their sales
              Line("ORDER BY AGRUPAR ", Opt("O")).When(GroupIs("CAJA")),
              Line("ORDER BY AGRUPAR ", Opt("O")).When(GroupIs("SERIE")),
              Line("ORDER BY AGRUPAR ", Opt("O")).When(GroupIs("TURNO")),
              Line("ORDER BY IMPORTE ", Opt("O")).When(GroupIs("EMPLEADO")),
              Line("ORDER BY IMPORTE ", Opt("O")).When(GroupIs("LOCALIZADOR")),
              Line("ORDER BY IMPORTE ", Opt("O")).When(GroupIs("SALON"))}}))
        .Counted()
        .Dump("query_ventras_agrupadas.sql")
        .Rows({AsString("etiqueta", "AGRUPAR"), AsString("nombre", "DESCRIPCION"),
               AsFloat("imp_tickets", "IMP_TICK"), AsFloat("imp_facturas", "IMP_FACT"),
               AsInteger("num_tickets", "NUM_TICK"), AsInteger("num_facturas", "NUM_FACT"),
               AsInteger("num_comens", "NUM_COMENSALES")})
        .SuccessLog("GetVentasAgrupadasJSON: ", Opt("GR"))
        .ErrorLog(ErrorRecord::WriteLog, "GetVentasAgrupadasJSON");

// ID is the "etiqueta" of a GetVentasAgrupadas row of the same GR. The documents of a salon are
// those whose table locator belongs to it; an empty ID with SALON (or EMPLEADO) names the group of
// the documents without one. CO "DESCUENTO" keeps the documents that carry a discount amount.
const DataMethod kGetDocumentosVenta =
    DataMethod("GetDocumentosVenta")
        .Keys({FirstDayKey().Required(kMissingFirstDay), LastDayKey(), FirstHourKey(),
               LastHourKey(), GroupKey("Debe enviar un grupo de datos"), PageSizeKey(), PageKey(),
               SortDirectionKey(), TextKey("ID").Required("Debe enviar un identificador"),
               TextKey("CO", "FECHA"), ClosingOrOpeningKey()})
        .Answer(
            {IdIsAnInteger("ID", kNumberedGroup),
             Rows(
                 "DATA",
                 Select(
                     Lines(
                         {{Line("SELECT "),
                           Line(
                               "DV.TIPO AS TIPO, DV.CAJA_ AS CAJA, DV.SERIE_ AS SERIE, DV.NDOC_ AS "
                               "NUMERO, DV.VENDEDOR_ AS VENDEDOR, DV.FECHACIERRE AS FECHA, "),
                           Line("DV.CLIENTE_ AS CLIENTE_, C.NOMBRE AS NOMBRE, "),
                           Line("DV.BASE AS BASE, DV.CUANTIAIVA AS IVA, DV.CUANTIARECARGO AS REC, "
                                "DV.IMPORTEDTO AS DTO, "),
                           Line("(DV.IMPORTETOTAL) AS TOTAL "), Line("FROM VIEW_DOCS_VENTA DV "),
                           Line("LEFT JOIN CLIENTE C ON C.CLIENTE_=DV.CLIENTE_ "),
                           Line("WHERE 1=1 ")},
                          DateLines(),
                          {Line("AND DV.CAJA_=:ID ")
                               .When(TextIs("GR", "CAJA"))
                               .Bind("ID", IntegerFromText("ID")),
                           Line("AND DV.SERIE_=:ID ")
                               .When(TextIs("GR", "SERIE"))
                               .Bind("ID", IntegerFromText("ID")),
                           Line("AND DV.TURNO=:ID ")
                               .When(TextIs("GR", "TURNO"))
                               .Bind("ID", IntegerFromText("ID")),
                           Line("AND (DV.VENDEDOR_='' OR DV.VENDEDOR_ IS NULL) ")
                               .When(TextIs("GR", "EMPLEADO"))
                               .When(kWithoutId),
                           Line("AND DV.VENDEDOR_=:ID ")
                               .When(TextIs("GR", "EMPLEADO"))
                               .When(Not(kWithoutId))
                               .Bind("ID", TextOf("ID")),
                           Line("AND DV.LOCALIZADOR=:ID ")
                               .When(TextIs("GR", "LOCALIZADOR"))
                               .Bind("ID", TextOf("ID")),
                           Line("AND EXISTS (SELECT 1 FROM LOCALIZADOR L LEFT JOIN SALON SA ON "
                                "SA.SALON_=L.SALON WHERE L.LOCALIZADOR_=DV.LOCALIZADOR AND "
                                "SA.SALON_ IS NULL) ")
                               .When(TextIs("GR", "SALON"))
                               .When(kWithoutId),
                           Line("AND EXISTS (SELECT 1 FROM LOCALIZADOR L WHERE "
                                "L.LOCALIZADOR_=DV.LOCALIZADOR AND L.SALON=:ID) ")
                               .When(TextIs("GR", "SALON"))
                               .When(Not(kWithoutId))
                               .Bind("ID", IntegerFromText("ID")),
                           Line(" AND DV.IMPORTEDTO>0 ").When(TextIs("CO", "DESCUENTO")),
                           Line("ORDER BY DTO ", Opt("O")).When(TextIs("CO", "DESCUENTO")),
                           Line("ORDER BY TOTAL ", Opt("O")).When(TextIs("CO", "IMPORTE")),
                           Line("ORDER BY FECHACIERRE ", Opt("O")).When(TextIs("CO", "FECHA"))}}))
                     .Counted()
                     .Dump("query_get_documentos_venta.sql"),
                 {AsString("tipo", "TIPO"), AsInteger("caja", "CAJA"), AsInteger("serie", "SERIE"),
                  AsInteger("numero", "NUMERO"), AsString("vendedor", "VENDEDOR"),
                  AsDateText("fecha", "FECHA").Guarded(), AsInteger("cliente", "CLIENTE_"),
                  AsString("nombre", "NOMBRE"), AsFloat("base", "BASE"), AsFloat("iva", "IVA"),
                  AsFloat("rec", "REC"), AsFloat("dto", "DTO"), AsFloat("total", "TOTAL")})})
        .SuccessLog("GetDocumentosVenta ", Opt("GR"), " ", Opt("CO"))
        .ErrorLog(ErrorRecord::WriteLogBD);

}  // namespace ovisto
