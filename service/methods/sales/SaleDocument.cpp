/*
 * Answers one sale document, its header and its lines, chosen by the type TD, the till CJ, the
 * series SE and the number NU. The method's answer holds four Document parts, each guarded by a
 * test on TD. Three test distinct TD values and the fourth is their negation, so exactly one part
 * runs per request. That part reads the header's first row and carries its VENDEDOR and CAJA as
 * the options VENDEDOR_CAB and CAJA_CAB. It then runs the lines query, which binds those options,
 * and puts the lines under "lineas". All header queries alias their columns to the same names so
 * that HeaderFields maps every kind, and the lines queries do the same for LineFields.
 */
#include "service/methods/sales/SaleDocument.h"

#include <string>
#include <vector>

#include "service/frame/AnyOf.h"

namespace ovisto {
namespace {

// Every header query names this dump file and every lines query the next one, whatever the kind of
// document.
constexpr const char* kHeaderDump = "query_documento_venta_cab.sql";
constexpr const char* kLinesDump = "query_documento_venta_lin.sql";

// The kinds of document, by TD (compared exactly); any other TD is looked up among the closed
// tickets and invoices with that type.
const OptionTest kDeliveryNote = TextIs("TD", "A");
const OptionTest kParkedTicket = TextIs("TD", "TA");
const OptionTest kRepairOrder = TextIs("TD", "OR");
// Everything that is not A, TA or OR lands here, including T, TI and F. Being the negation of the
// other three tests, it keeps the four Document parts mutually exclusive.
const OptionTest kClosedDocument = Not(AnyOf(AnyOf(kDeliveryNote, kParkedTicket), kRepairOrder));
// Picks which lines a closed document reads from VIEW_VENTAS. TD T or TI reads TIPO_DOC 'TI' and
// narrows to the header's till; any other closed TD reads 'FV' or 'FT' lines of any till.
const OptionTest kTicketLines = AnyOf(TextIs("TD", "T"), TextIs("TD", "TI"));
// Holds for TD "F" with a CJ of 0. The closed header then sums TASAS from the delivery notes
// invoiced under the same series and number, and no till condition is added.
const OptionTest kInvoiceWithoutTill = AllOf(TextIs("TD", "F"), IntegerIs("CJ", 0));

// Pairs the line that names :SERIE with its binding from SE as an integer, so the parameter is
// always bound by the same line that uses it.
StatementLine WithSeries(std::string line) {
  return Line(std::move(line)).Bind("SERIE", IntegerOf("SE"));
}
// Same pairing for :NUMERO, bound from NU as an integer.
StatementLine WithNumber(std::string line) {
  return Line(std::move(line)).Bind("NUMERO", IntegerOf("NU"));
}

// Every line of a delivery note, parked ticket or repair order answers the header's employee.
StatementLine HeaderVendor() {
  // The value is the header's VENDEDOR, carried as VENDEDOR_CAB by Document before the lines run.
  // The CAST gives the bare parameter a definite type and length in the select list.
  return Line("CAST(:VENDEDOR AS VARCHAR(60)) AS VENDEDOR ")
      .Bind("VENDEDOR", TextOf("VENDEDOR_CAB"));
}

// A line's total: its base, VAT and surcharge, each less the line's discount percentage.
std::string DiscountedTotal(const std::string& vat, const std::string& surcharge) {
  // Each part is reduced by DTO percent. For BASE 100, VAT 21, surcharge 5.2 and DTO 10, this
  // gives 90 + 18.9 + 4.68 = 113.58. The 100E0 makes the division floating, so a DTO of 5 is not
  // cut to 0 by integer division. The trailing comma requires another select column after it.
  return "((BASE-(BASE*DTO/100E0))+(" + vat + "-(" + vat + "*DTO/100E0))+(" + surcharge + "-(" +
         surcharge + "*DTO/100E0))) AS TOTAL, ";
}

// ---- delivery notes ----

const Query kDeliveryNoteHeader =
    Select(
        {Line("SELECT "),
         Line("'A' AS TIPO, SA.CAJA_ AS CAJA, SA.SERIE_ AS SERIE, SA.NUMEROSALIDA_ AS NUMERO, "),
         Line("SA.ALMACEN_ AS ALMACEN, SA.VENDEDOR_ AS VENDEDOR, SA.NOMVENDEDOR AS "
              "NOMBRE_VENDEDOR, "),
         Line("SA.FECHA AS FECHA_APERTURA, SA.FECHA AS FECHACIERRE,"),
         Line("SA.CLIENTE_ AS CLIENTE, SA.NOMCLI AS NOMBRE_CLIENTE, "),
         Line("'' AS LOCALIZADOR, 0 AS COMENSALES, "),
         Line("SA.TOTALBASE AS BASE, SA.TOTALIVA AS IVA, SA.TOTALRECARGO AS REC, SA.IMPORTEDTO AS "
              "DTO, "),
         Line("(SA.TOTALBASE+SA.TOTALIVA+SA.TOTALRECARGO-SA.IMPORTEDTO) AS TOTAL, "),
         Line("SA.TOTALTASAS AS TASAS, "),
         Line("0 AS CONTADO, 0 AS CUENTA, 0 AS TARJETA, 0 AS VALE, "), Line("0 AS CAMBIO "),
         Line("FROM SALIDAALMACEN SA "), Line("WHERE SA.TIPO_ = 10 "),
         WithSeries("AND SA.SERIE_ = :SERIE "), WithNumber("AND SA.NUMEROSALIDA_ = :NUMERO ")})
        .Dump(kHeaderDump);

// Reads the note's lines from LINEASALIDA with the same TIPO_ 10, series and number as the header,
// in NUM_LIN order. The employee is the header's, not the line's.
const Query kDeliveryNoteLines =
    Select(
        {Line("SELECT ARTICULO_ AS ARTICULO, CONCEPTO AS CONCEPTO, CANTIDAD AS CANTIDAD, HORA AS "
              "FECHA, "),
         Line("PRECIO AS PRECIO, BASE AS BASE, IMPORTEIVA AS IVA, IMPORTERECARGO AS REC, DTO AS "
              "DTO, "),
         Line(DiscountedTotal("IMPORTEIVA", "IMPORTERECARGO")), HeaderVendor(),
         Line("FROM LINEASALIDA "), Line("WHERE TIPO_ = 10 "), WithSeries("AND SERIE_ = :SERIE "),
         WithNumber("AND NUMERO_ = :NUMERO "), Line("ORDER BY NUM_LIN ASC ")})
        .Dump(kLinesDump);

// ---- parked tickets ----

const Query kParkedTicketHeader =
    Select(
        {Line("SELECT "),
         Line("'TA' AS TIPO, TA.CAJA_ AS CAJA, TA.SERIE_ AS SERIE, TA.TICKET_ AS NUMERO, "),
         Line("TA.ALMACEN_ AS ALMACEN, TA.VENDEDOR_ AS VENDEDOR, TA.NOMVENDEDOR AS "
              "NOMBRE_VENDEDOR, "),
         Line("TA.FECHAAPERTURA AS FECHA_APERTURA, TA.FECHAAPERTURA AS FECHACIERRE,"),
         Line("TA.CLIENTE_ AS CLIENTE, TA.NOMCLI AS NOMBRE_CLIENTE, "),
         Line("TA.LOCALIZADOR AS LOCALIZADOR, TA.NCOMENSALES AS COMENSALES, "),
         Line("TA.BASE AS BASE, TA.CUANTIAIVA AS IVA, TA.CUANTIARECARGO AS REC, TA.IMPORTEDTO AS "
              "DTO, "),
         Line("TA.IMPORTETOTAL AS TOTAL, "), Line("0 AS TASAS, "),
         Line("TA.CONTADO AS CONTADO, TA.CUENTA AS CUENTA, TA.TARJETA AS TARJETA, TA.VALE AS "
              "VALE, "),
         Line("TA.CAMBIO AS CAMBIO "), Line("FROM TICKET_APARCADO TA "),
         WithSeries("WHERE TA.SERIE_ = :SERIE "), WithNumber("AND TA.TICKET_ = :NUMERO ")})
        .Dump(kHeaderDump);

// Parked ticket lines carry no surcharge: REC is 0, and the "0" passed to DiscountedTotal leaves
// the total as base plus VAT, each less the discount.
const Query kParkedTicketLines =
    Select(
        {Line("SELECT ARTICULO_ AS ARTICULO, CONCEPTO AS CONCEPTO, CANTIDAD AS CANTIDAD, HORA AS "
              "FECHA, "),
         Line("PRECIO AS PRECIO, BASE AS BASE, CUANTIAIVA AS IVA, 0 AS REC, DTO AS DTO, "),
         Line(DiscountedTotal("CUANTIAIVA", "0")), HeaderVendor(),
         Line("FROM LINEAVENTA_APARCADO "), WithSeries("WHERE SERIE_ = :SERIE "),
         WithNumber("AND TICKET_ = :NUMERO "), Line("ORDER BY NUM_LIN ASC ")})
        .Dump(kLinesDump);

// ---- repair orders ----

// The employee's name comes from VENDEDOR, as for every other kind of document.
const Query kRepairOrderHeader =
    Select(
        {Line("SELECT "),
         Line("'OR' AS TIPO, 0 AS CAJA, OREP.SERIE_ AS SERIE, OREP.NUMERO_ AS NUMERO, "),
         Line("OREP.ALMACENDESTINO_ AS ALMACEN, OREP.VENDEDOR_ AS VENDEDOR, V.NOMBRE AS "
              "NOMBRE_VENDEDOR, "),
         Line("OREP.FECHA_ENTREGA AS FECHA_APERTURA, OREP.FECHA AS FECHACIERRE,"),
         Line("OREP.CLIENTE_ AS CLIENTE, C.NOMBRE AS NOMBRE_CLIENTE, "),
         Line("'' AS LOCALIZADOR, 0 AS COMENSALES, "),
         Line("OREP.BASE AS BASE, OREP.TOTALIVA AS IVA, OREP.TOTALRECARGO AS REC, OREP.IMPDTO AS "
              "DTO, "),
         Line("OREP.VENTATOTAL AS TOTAL, "), Line("OREP.TOTALTASAS AS TASAS, "),
         Line("0 AS CONTADO, 0 AS CUENTA, 0 AS TARJETA, 0 AS VALE, "), Line("0 AS CAMBIO, "),
         Line("A.MATRICULA_ AS ID_OBJETO, A.MODELO AS MODELO, A.BASTIDOR AS N_SERIE, A.MARCA AS "
              "MARCA"),
         Line("FROM ORDEN_REPARACION OREP "),
         Line("LEFT JOIN CLIENTE C ON C.CLIENTE_=OREP.CLIENTE_ "),
         Line("LEFT JOIN AUTOMOVIL A ON A.MATRICULA_=OREP.MATRICULA_ "),
         Line("LEFT JOIN VENDEDOR V ON V.VENDEDOR_=OREP.VENDEDOR_ "),
         WithSeries("WHERE OREP.SERIE_ = :SERIE "), WithNumber("AND OREP.NUMERO_ = :NUMERO ")})
        .Dump(kHeaderDump);

// One branch of the order's lines: its label, line number, columns and source.
std::vector<StatementLine> RepairBranch(const std::string& lineNumber, const std::string& label,
                                        std::vector<std::string> columns,
                                        std::vector<std::string> source) {
  // Every UNION branch starts with the same six columns so that the branches line up by position.
  // The outer ORDER BY sorts on TRABAJO_LINEA, then the label, then NUMERO_LINEA. Within one job,
  // labels sort as strings, so the job row "0-TR" comes before its "1-MAT", "2-MO", "3-MAQ" and
  // "4-OT" rows.
  std::vector<StatementLine> lines = {
      Line("SELECT OT.SERIE_ AS SERIE_, OT.NUMERO_ AS NUMERO_, OT.TRABAJO_ AS TRABAJO_, OT.NUMLIN "
           "AS TRABAJO_LINEA, " +
           lineNumber + " AS NUMERO_LINEA, '" + label + "' AS TIPO_LINEA,")};
  // Callers end each column string with a comma, because HeaderVendor comes next as the branch's
  // last select column.
  for (auto& column : columns) lines.push_back(Line(std::move(column)));
  lines.push_back(HeaderVendor());
  // Only the final source line receives the SERIE and NUMERO bindings, so callers must put the
  // WHERE that names :SERIE and :NUMERO last. Each branch binds them again, because each branch
  // repeats the parameters.
  for (std::size_t i = 0; i < source.size(); ++i) {
    // With three source lines, only i = 2 is last. An empty source yields a branch with no bound
    // line.
    const bool last = i + 1 == source.size();
    StatementLine line = Line(std::move(source[i]));
    lines.push_back(last ? line.Bind("SERIE", IntegerOf("SE")).Bind("NUMERO", IntegerOf("NU"))
                         : line);
  }
  return lines;
}

// A consumption of labour, machines or other items: its item, description and own figures.
std::vector<StatementLine> ConsumptionBranch(const std::string& alias, const std::string& label,
                                             const std::string& item, const std::string& table,
                                             const std::string& joinTable,
                                             const std::string& joinAlias,
                                             const std::string& description) {
  // c is only a short name for the consumption table's alias, used throughout the concatenations.
  const std::string& c = alias;
  // The item column serves both as ARTICULO and as the join key to its own table. For instance,
  // alias OTMO with item VENDEDOR_ builds "LEFT JOIN VENDEDOR V ON V.VENDEDOR_=OTMO.VENDEDOR_" and
  // takes V.NOMBRE as CONCEPTO. The total is the row's VENTATOTAL, not DiscountedTotal, and the
  // line number is the consumption's own NUMLIN.
  return RepairBranch(
      c + ".NUMLIN", label,
      {c + "." + item + " AS ARTICULO, " + joinAlias + "." + description + " AS CONCEPTO, " + c +
           ".CANTIDAD AS CANTIDAD, CAST(" + c + ".FECHA_CONSUMO AS TIMESTAMP) AS FECHA,",
       c + ".VENTAUD AS PRECIO, " + c + ".BASE AS BASE, " + c + ".IMPORTEIVA AS IVA, " + c +
           ".IMPORTERECARGO AS REC, " + c + ".PORDTO AS DTO,",
       c + ".VENTATOTAL AS TOTAL,"},
      {"FROM " + table + " " + c,
       "LEFT JOIN ORDEN_TRABAJO OT ON OT.SERIE_ = " + c + ".SERIE_ AND OT.NUMERO_=" + c +
           ".NUMERO_ AND OT.TRABAJO_=" + c + ".TRABAJO_",
       "LEFT JOIN " + joinTable + " " + joinAlias + " ON " + joinAlias + "." + item + "=" + c +
           "." + item + " ",
       "WHERE " + c + ".TIPO_=24 AND " + c + ".SERIE_=:SERIE AND " + c + ".NUMERO_ =:NUMERO"});
}

// Flattens the pieces in the given order. The order is the SQL text's order, so the "SELECT * FROM
// (", the branches, the UNIONs and the closing ORDER BY must be passed exactly in sequence.
std::vector<StatementLine> Joined(std::vector<std::vector<StatementLine>> pieces) {
  std::vector<StatementLine> lines;
  for (auto& piece : pieces) lines.insert(lines.end(), piece.begin(), piece.end());
  return lines;
}

// The order's jobs, each followed by its materials, labour, machines and other items.
const Query kRepairOrderLines =
    Select(
        Joined({{Line("SELECT * FROM (")},
                RepairBranch("0", "0-TR",
                             {"OT.TRABAJO_ AS ARTICULO, T.DESCRIPCION AS CONCEPTO, 0 AS "
                              "CANTIDAD, null AS FECHA,",
                              "0 AS PRECIO, OT.VENTATOTAL AS BASE, 0 AS IVA, 0 AS REC, 0 AS DTO,",
                              "0 AS TOTAL, "},
                             {"FROM ORDEN_TRABAJO OT",
                              "LEFT JOIN TRABAJO_REPARACION T ON T.TRABAJO_=OT.TRABAJO_",
                              "WHERE OT.TIPO_=24 AND OT.SERIE_=:SERIE AND OT.NUMERO_ =:NUMERO"}),
                {Line("UNION")},
                RepairBranch("LS.NUM_LIN", "1-MAT",
                             {"ARTICULO_ AS ARTICULO, CONCEPTO AS CONCEPTO, CANTIDAD AS "
                              "CANTIDAD, HORA AS FECHA,",
                              "PRECIOVENTA AS PRECIO, BASE AS BASE, IMPORTEIVA AS IVA, "
                              "IMPORTERECARGO AS REC, DTO AS DTO,",
                              DiscountedTotal("IMPORTEIVA", "IMPORTERECARGO")},
                             {"FROM LINEASALIDA LS",
                              "LEFT JOIN ORDEN_TRABAJO OT ON OT.TIPO_=LS.TIPO_ AND OT.SERIE_ = "
                              "LS.SERIE_ AND OT.NUMERO_=LS.NUMERO_ AND OT.TRABAJO_=LS.TRABAJO_",
                              "WHERE LS.TIPO_=24 AND LS.SERIE_=:SERIE AND LS.NUMERO_ =:NUMERO"}),
                {Line("UNION")},
                ConsumptionBranch("OTMO", "2-MO", "VENDEDOR_", "ORDEN_TRABAJO_MO", "VENDEDOR", "V",
                                  "NOMBRE"),
                {Line("UNION")},
                ConsumptionBranch("OTMAQ", "3-MAQ", "MAQUINA_", "ORDEN_TRABAJO_MAQ", "MAQUINA", "M",
                                  "DESCRIPCION"),
                {Line("UNION")},
                ConsumptionBranch("OTOT", "4-OT", "ITEMPROCESOVARIOS_", "ORDEN_TRABAJO_OT",
                                  "ITEMPROCESOVARIOS", "I", "DESCRIPCION"),
                {Line(")"), Line("ORDER BY TRABAJO_LINEA, TIPO_LINEA, NUMERO_LINEA ASC")}}))
        .Dump(kLinesDump);

// ---- closed tickets and invoices ----

// An invoice asked for without a till answers the fees of the delivery notes it covers (0 when
// it covers none).
const Query kClosedDocumentHeader =
    Select(
        {Line("SELECT "),
         Line("DV.TIPO AS TIPO, DV.CAJA_ AS CAJA, DV.SERIE_ AS SERIE, DV.NDOC_ AS NUMERO, "),
         Line("DV.ALMACEN_ AS ALMACEN, DV.VENDEDOR_ AS VENDEDOR, DV.NOMVENDEDOR AS "
              "NOMBRE_VENDEDOR, "),
         Line("DV.FECHA_APERTURA AS FECHA_APERTURA, DV.FECHACIERRE AS FECHACIERRE,"),
         Line("DV.CLIENTE_ AS CLIENTE, DV.NOMCLI AS NOMBRE_CLIENTE, "),
         Line("DV.LOCALIZADOR AS LOCALIZADOR, DV.NCOMENSALES AS COMENSALES, "),
         Line("DV.BASE AS BASE, DV.CUANTIAIVA AS IVA, DV.CUANTIARECARGO AS REC, DV.IMPORTEDTO AS "
              "DTO, "),
         Line("DV.IMPORTETOTAL AS TOTAL, "),
         Line("COALESCE((SELECT SUM(S.TOTALTASAS) FROM SALIDAALMACEN S "
              "WHERE S.SERIEFAC_=DV.SERIE_ AND S.NUMEROFAC_=DV.NDOC_), 0) AS TASAS, ")
             .When(kInvoiceWithoutTill),
         Line("0 AS TASAS, ").When(Not(kInvoiceWithoutTill)),
         Line("DV.CONTADO AS CONTADO, DV.CUENTA AS CUENTA, DV.TARJETA AS TARJETA, DV.VALE AS "
              "VALE, "),
         Line("DV.CAMBIO AS CAMBIO "), Line("FROM VIEW_DOCS_VENTA DV "),
         Line("WHERE DV.TIPO = :TIPO ").Bind("TIPO", TextOf("TD")),
         WithSeries("AND DV.SERIE_ = :SERIE "), WithNumber("AND DV.NDOC_ = :NUMERO "),
         Line("AND DV.CAJA_= :CAJA ").When(Not(IntegerIs("CJ", 0))).Bind("CAJA", IntegerOf("CJ"))})
        .Dump(kHeaderDump);

// A ticket's lines lie on the ticket's own till, also when the request named none.
const Query kClosedDocumentLines =
    Select({Line("SELECT ART AS ARTICULO, CONCEPTO AS CONCEPTO, CANTIDAD AS CANTIDAD, HORA AS "
                 "FECHA, "),
            Line("PRECIO AS PRECIO, "),
            Line("BASE AS BASE, IMPORTEIVA AS IVA, IMPORTERECARGO AS REC, DTO AS DTO, "),
            Line(DiscountedTotal("IMPORTEIVA", "IMPORTERECARGO")), Line("VENDEDOR_ AS VENDEDOR "),
            Line("FROM VIEW_VENTAS VV "), Line("WHERE VV.TIPO_DOC = 'TI' ").When(kTicketLines),
            Line("WHERE (VV.TIPO_DOC = 'FV' OR VV.TIPO_DOC='FT') ").When(Not(kTicketLines)),
            WithSeries("AND VV.SERIE_ = :SERIE "), WithNumber("AND VV.NUM_DOC = :NUMERO "),
            Line("AND VV.CAJA_= :CAJA ").When(kTicketLines).Bind("CAJA", IntegerOf("CAJA_CAB")),
            Line("ORDER BY NUM_LIN ASC ")})
        .Dump(kLinesDump);

// The mapping shared by every header. Extra fields, such as the repair order's vehicle columns,
// are appended after the common ones, so the common names keep their places.
std::vector<AnswerField> HeaderFields(std::vector<AnswerField> more = {}) {
  // Both dates go through Guarded AsDateText; opening and closing dates come from different
  // columns per kind (a delivery note uses FECHA for both).
  std::vector<AnswerField> fields = {AsString("tipo", "TIPO"),
                                     AsInteger("caja", "CAJA"),
                                     AsInteger("serie", "SERIE"),
                                     AsInteger("numero", "NUMERO"),
                                     AsString("almacen", "ALMACEN"),
                                     AsString("vendedor", "VENDEDOR"),
                                     AsString("nom_vendedor", "NOMBRE_VENDEDOR"),
                                     AsDateText("fecha_apertura", "FECHA_APERTURA").Guarded(),
                                     AsDateText("fecha", "FECHACIERRE").Guarded(),
                                     AsInteger("cliente", "CLIENTE"),
                                     AsString("nom_cliente", "NOMBRE_CLIENTE"),
                                     AsString("localizador", "LOCALIZADOR"),
                                     AsInteger("num_comens", "COMENSALES"),
                                     AsFloat("base", "BASE"),
                                     AsFloat("iva", "IVA"),
                                     AsFloat("rec", "REC"),
                                     AsFloat("dto", "DTO"),
                                     AsFloat("tasas", "TASAS"),
                                     AsFloat("total", "TOTAL"),
                                     AsFloat("contado", "CONTADO"),
                                     AsFloat("cuenta", "CUENTA"),
                                     AsFloat("tarjeta", "TARJETA"),
                                     AsFloat("vale", "VALE"),
                                     AsFloat("cambio", "CAMBIO")};
  fields.insert(fields.end(), more.begin(), more.end());
  return fields;
}

// The mapping shared by every kind of line. The repair order appends tipo_trabajo from TIPO_LINEA,
// so its rows also say which branch produced them.
std::vector<AnswerField> LineFields(std::vector<AnswerField> more = {}) {
  // FECHA is guarded because some branches yield null for it, as the repair order's job rows do.
  std::vector<AnswerField> fields = {AsString("articulo", "ARTICULO"),
                                     AsString("concepto", "CONCEPTO"),
                                     AsFloat("cantidad", "CANTIDAD"),
                                     AsDateText("fecha", "FECHA").Guarded(),
                                     AsFloat("precio", "PRECIO"),
                                     AsFloat("base", "BASE"),
                                     AsFloat("iva", "IVA"),
                                     AsFloat("rec", "REC"),
                                     AsFloat("dto", "DTO"),
                                     AsFloat("total", "TOTAL"),
                                     AsString("vendedor", "VENDEDOR")};
  fields.insert(fields.end(), more.begin(), more.end());
  return fields;
}

// The header of the first row found under "DATA", with its lines, which the header's employee
// and till reach.
AnswerPart Document(OptionTest kind, const Query& header, std::vector<AnswerField> headerFields,
                    const Query& lines, std::vector<AnswerField> lineFields) {
  // The part runs only when kind holds. Carry is declared before Each, because the lines query
  // binds VENDEDOR_CAB and, for tickets, CAJA_CAB from the header row taken here.
  return When(std::move(kind),
              {Rows("DATA", header, std::move(headerFields))
                   .FirstRowOnly()
                   .Carry({TextValue("VENDEDOR_CAB", "VENDEDOR"), IntegerValue("CAJA_CAB", "CAJA")})
                   .Each({Rows("lineas", lines, std::move(lineFields))})});
}

}  // namespace

// TD, SE and NU are required, while CJ may stay 0. With a CJ of 0, the closed header is not
// narrowed to a till, and an invoice answers its covered notes' fees. The success log records the
// four keys separated by slashes.
const DataMethod kGetDocumentoVenta =
    DataMethod("GetDocumentoVenta")
        .Keys({TextKey("TD").Required("Debe especificar tipo del documento"), IntegerKey("CJ", 0),
               IntegerKey("SE", 0).Required("Debe especificar serie del documento"),
               IntegerKey("NU", 0).Required("Debe especificar numero del documento")})
        .Answer(
            {Document(kDeliveryNote, kDeliveryNoteHeader, HeaderFields(), kDeliveryNoteLines,
                      LineFields()),
             Document(kParkedTicket, kParkedTicketHeader, HeaderFields(), kParkedTicketLines,
                      LineFields()),
             Document(kRepairOrder, kRepairOrderHeader,
                      HeaderFields({AsString("objeto", "ID_OBJETO"), AsString("marca", "MARCA"),
                                    AsString("modelo", "MODELO"), AsString("n_serie", "N_SERIE")}),
                      kRepairOrderLines, LineFields({AsString("tipo_trabajo", "TIPO_LINEA")})),
             Document(kClosedDocument, kClosedDocumentHeader, HeaderFields(), kClosedDocumentLines,
                      LineFields())})
        .SuccessLog("GetDocumentoVenta ", Opt("TD"), "/", Opt("CJ"), "/", Opt("SE"), "/", Opt("NU"))
        .ErrorLog(ErrorRecord::WriteLogBD);

}  // namespace ovisto
