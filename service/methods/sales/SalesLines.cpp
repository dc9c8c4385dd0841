/*
 * Builds two reporting methods out of conditional statement lines, each line kept only when all of
 * its When tests hold over the request's options. GetVentasLineas selects from four branches
 * joined by UNION ALL: delivery-note lines without fees, delivery-note lines with fees, invoice
 * lines and ticket lines, all projecting the same columns into VV. The outer select groups them by
 * article, employee or customer as GR says, and filters them by period, time of day, search text,
 * warehouse, family, subfamily and brand. Its answer derives DESDE and HASTA ahead of the Rows
 * part that binds them. GetInvitaciones unites complimentary invoice and ticket lines, then either
 * counts them per employee or lists them.
 */
#include "service/methods/sales/SalesLines.h"

#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrToDateTime.h"
#include "service/frame/AnyOf.h"
#include "service/frame/DerivedValue.h"
#include "service/methods/common/OptionKeys.h"

namespace ovisto {
namespace {

// The message as clients of the sales lines have always received it.
constexpr const char* kMissingLinesPageSize = "Debe indicarse la catidad de datos a devolver";

// Concatenates the pieces in the order given, so each branch's position in the final statement is
// its position in the list passed here; an empty piece adds nothing.
std::vector<StatementLine> Joined(std::vector<std::vector<StatementLine>> pieces) {
  std::vector<StatementLine> lines;
  for (auto& piece : pieces) lines.insert(lines.end(), piece.begin(), piece.end());
  return lines;
}

// ---- GetVentasLineas ----

const OptionTest kByArticle = TextIs("GR", "ARTICULO");
const OptionTest kByEmployee = TextIs("GR", "EMPLEADO");
const OptionTest kKnownGrouping = AnyOf(AnyOf(kByArticle, kByEmployee), TextIs("GR", "CLIENTE"));
// Any other grouping is refused before the statement is built, so the customer lines stand for
// every grouping that is neither articles nor employees: the statement is whole for every GR.
const OptionTest kByCustomer = Not(AnyOf(kByArticle, kByEmployee));
const OptionTest kWarehouse = Not(TextIs("AL", "TODOS"));
const OptionTest kFamily = Not(TextIs("FA", "TODAS"));
const OptionTest kSubfamily = Not(TextIs("SF", "TODAS"));
const OptionTest kBrand = Not(TextIs("MC", "TODAS"));
// TX has no preset, and an empty text adds no search lines.
const OptionTest kSearch = TextNotEmpty("TX");
// The lines join their articles when the employee groups filter on them or the article groups
// search their texts.
const OptionTest kArticleJoin = AnyOf(AllOf(kByEmployee, AnyOf(AnyOf(kFamily, kSubfamily), kBrand)),
                                      AllOf(kByArticle, kSearch));
const OptionTest kEmployeeFilter = AllOf(kByArticle, Not(TextIs("VD", "TODOS")));
// TF's preset is "FT", so the closing date bounds the period unless the request asks otherwise.
const OptionTest kClosingDate = TextIs("TF", "FT");

// The day of `dayKey` with the time of day of `timeKey` when the request gives one. A time that
// cannot be read is recorded and the day keeps its own time.
AnswerPart DayWithTimeOf(std::string name, std::string dayKey, std::string timeKey,
                         std::string failureText) {
  // Produces a date-text value under `name` that depends on both keys; the statement binds DESDE
  // as HORA_DESDE and HASTA as HORA_HASTA.
  return Derived(
      std::move(name), ValueKind::DateText, {dayKey, timeKey},
      [dayKey, timeKey, failureText](const Options& values, const FailureLog& log) -> OptionValue {
        const rtl::TDateTime day = values.Date(dayKey);
        const std::string& time = values.Text(timeKey);
        // Without a time, the day is answered with whatever time FI or FF already carries.
        if (time.empty()) return day;
        try {
          // ReplaceTime keeps the date of `day` and takes the time of the parsed text; for
          // example, FI on some day and HI "08:30" give that day at 08:30, provided StrToDateTime
          // reads the text under the service's format settings.
          return rtl::ReplaceTime(day, rtl::StrToDateTime(time, rtl::ServiceFormatSettings()));
        } catch (const std::exception& error) {
          // The failure is logged and the method goes on. The HI or HF line still joins the
          // statement, because its test asks only that the text be non-empty, and it then compares
          // against the time that FI or FF carries.
          log(failureText + error.what());
          return day;
        }
      });
}

// Lines 17 to 20 of a branch: the employee of the article groups (the line's, else the
// document's; the empty text asks for lines without one) and the article filters of the
// employee groups.
std::vector<StatementLine> BranchFilters(const std::string& line, const std::string& document) {
  // The line's employee wins over the document's. BranchHead answers the same expression as
  // VENDEDOR_, so the filter matches what the outer select groups by.
  const std::string employee = "COALESCE(" + line + ".VENDEDOR_, " + document + ".VENDEDOR_)";
  // The two employee lines exclude each other, since one needs VD empty and the other non-empty.
  // The family, subfamily and brand lines read A, which a branch joins only under kArticleJoin;
  // for employee groups that test holds whenever any of these filters does, while article groups
  // apply the same filters in the outer select instead.
  return {
      Line(" AND (" + employee + "='' OR " + employee + " IS NULL)")
          .When(kEmployeeFilter)
          .When(TextIs("VD", "")),
      Line(" AND " + employee + "=:VENDEDOR ")
          .When(kEmployeeFilter)
          .When(TextNotEmpty("VD"))
          .Bind("VENDEDOR", TextOf("VD")),
      Line("AND (A.FAMILIA_ = :FAMILIA) ")
          .When(kByEmployee)
          .When(kFamily)
          .Bind("FAMILIA", TextOf("FA")),
      Line("AND (A.SUBFAMILIA_ = :SUBFAMILIA) ")
          .When(kByEmployee)
          .When(kSubfamily)
          .Bind("SUBFAMILIA", TextOf("SF")),
      Line("AND (A.MARCA_ = :MARCA) ").When(kByEmployee).When(kBrand).Bind("MARCA", TextOf("MC"))};
}

// Lines 1 to 5 of a branch.
std::vector<StatementLine> BranchHead(const std::string& line, const std::string& document,
                                      const std::string& warehouse) {
  // UNION ALL pairs columns by position, so every branch starts with these lines and then lists
  // ART, BASE, IIVA, IRECARGO, IMPDTO, IMPDTOTOTAL and TOTAL in that order. The warehouse column
  // depends on kWarehouse, which holds alike for all branches, so the column counts stay equal.
  return {
      Line("\tSELECT " + document + ".FECHA_APERTURA, " + document + ".FECHACIERRE, "),
      Line("       " + document + ".CLIENTE_, "),
      Line("       COALESCE(" + line + ".VENDEDOR_, " + document + ".VENDEDOR_) AS VENDEDOR_, "),
      Line("       " + warehouse + ".ALMACEN_, ").When(kWarehouse),
      Line("\t\t" + line + ".CANTIDAD AS CANTIDAD, ")};
}

// Percentages are divided in floating point (100E0), so that whole-number percentage columns
// neither truncate to 0 nor lose the decimals of a 12.5 % discount.

// Branches 1 and 2: lines of invoiced delivery notes, without and with a fee amount.
std::vector<StatementLine> DeliveryNoteBranch(bool withFees) {
  // Both branches take lines of type 10 delivery notes joined to their invoices, and their WHERE
  // lines split them by IMPORTETASAS: zero or NULL goes to the branch without fees, any other
  // value to the branch with fees, so each line falls in one branch only. Every amount is reduced
  // by the note's discount S.PORDTO; for example, a BASE of 200 at 10 gives 200-200*10/100E0 =
  // 180. IMPDTOTOTAL adds what that discount took off the base, VAT and surcharge to the line's
  // own discount, and only the fee branch adds the fees with their VAT and surcharge to TOTAL.
  return Joined(
      {BranchHead("LS", "F", "S"),
       {withFees ? Line("       LS.ARTICULO_ AS ART,(LS.BASE-(LS.BASE*S.PORDTO/100E0)) AS BASE, ")
                 : Line("       LS.ARTICULO_ AS ART, (LS.BASE-(LS.BASE*S.PORDTO/100E0)) AS BASE, "),
        Line("       (LS.IMPORTEIVA-(LS.IMPORTEIVA*S.PORDTO/100E0)) AS IIVA, "),
        Line("       (LS.IMPORTERECARGO-(LS.IMPORTERECARGO*S.PORDTO/100E0)) AS IRECARGO, "),
        Line("       (LS.IMPDTO * (1+(LS.IVA/100E0))) AS IMPDTO, "),
        Line(
            "\t\t(LS.IMPDTO * (1+(LS.IVA/100E0))) + ((LS.BASE*S.PORDTO/100E0) + "
            "(LS.IMPORTEIVA*S.PORDTO/100E0) + (LS.IMPORTERECARGO*S.PORDTO/100E0)) AS IMPDTOTOTAL, "),
        withFees ? Line("       ((LS.BASE-(LS.BASE*S.PORDTO/100E0))+(LS.IMPORTEIVA-(LS.IMPORTEIVA*"
                        "S.PORDTO/100E0))+(LS.IMPORTERECARGO-(LS.IMPORTERECARGO*S.PORDTO/100E0))+"
                        "LS.IMPORTETASAS+LS.IMPIVA_TASAS+LS.IMPRECARGO_TASAS) AS TOTAL ")
                 : Line("       ((LS.BASE-(LS.BASE*S.PORDTO/100E0))+(LS.IMPORTEIVA-(LS.IMPORTEIVA*"
                        "S.PORDTO/100E0))+(LS.IMPORTERECARGO-(LS.IMPORTERECARGO*S.PORDTO/100E0))) "
                        "AS TOTAL "),
        Line("\tFROM FACTURA F "),
        Line("\tJOIN SALIDAALMACEN S ON (F.SERIE_=S.SERIEFAC_ AND F.FACTURA_=S.NUMEROFAC_) "),
        Line("\tJOIN LINEASALIDA LS ON (LS.TIPO_=S.TIPO_ AND LS.SERIE_=S.SERIE_ AND "
             "LS.NUMERO_=S.NUMEROSALIDA_) "),
        Line("\tINNER JOIN ARTICULO A ON A.ARTICULO_=LS.ARTICULO_ ").When(kArticleJoin),
        withFees ? Line("\tWHERE S.TIPO_=10 AND LS.IMPORTETASAS <> 0 ")
                 : Line("\tWHERE S.TIPO_=10 AND (LS.IMPORTETASAS=0 OR LS.IMPORTETASAS IS NULL) ")},
       BranchFilters("LS", "F"),
       {Line("UNION ALL ")}});
}

// The discount of an invoice or ticket line: a complimentary line (100 %) its discount amount
// with VAT unless it comes from a tariff, any other the amount the percentage took off.
std::string LineDiscount(const std::string& l) {
  // A line's BASE+CUANTIAIVA+RECARGO is the amount after its discount, so the amount taken off is
  // that total*DTO/(100-DTO). For example, 75 at DTO 25 gives 75*25/75 = 25, the share taken off a
  // gross of 100. At DTO 100 the divisor 100E0-100 would be zero, hence the separate case that
  // reads CUANTIADTO instead.
  return "(CASE " + l + ".DTO WHEN 100 THEN (CASE WHEN " + l + ".CODTARIFA IS NULL THEN " + l +
         ".CUANTIADTO * (1+(" + l + ".IVA/100E0)) ELSE " + l + ".CUANTIADTO END) ELSE ((" + l +
         ".BASE+" + l + ".CUANTIAIVA+" + l + ".RECARGO)*" + l + ".DTO)/(100E0-" + l + ".DTO) END)";
}

// Branch 3: invoice lines.
std::vector<StatementLine> InvoiceBranch() {
  // Invoice lines get no header discount here, so base, VAT, surcharge and total are taken as
  // stored, and IMPDTO and IMPDTOTOTAL are the same expression. WHERE 1=1 lets every line of
  // BranchFilters start with AND, whichever of them join.
  return Joined(
      {BranchHead("LF", "F", "F"),
       {Line("       LF.ARTICULO_ AS ART,LF.BASE AS BASE, "),
        Line("       LF.CUANTIAIVA AS IIVA, "), Line("       LF.RECARGO AS IRECARGO, "),
        Line("\t\t" + LineDiscount("LF") + " AS IMPDTO, "),
        Line("\t\t" + LineDiscount("LF") + " AS IMPDTOTOTAL, "),
        Line("       LF.BASE+LF.CUANTIAIVA+LF.RECARGO AS TOTAL "), Line("\tFROM FACTURA F "),
        Line("\tJOIN LINEAFACTURA LF ON (F.FACTURA_=LF.FACTURA_ AND LF.SERIE_=F.SERIE_) "),
        Line("\tLEFT JOIN VENDEDOR VL ON (VL.VENDEDOR_ = LF.VENDEDOR_) "),
        Line("\tINNER JOIN ARTICULO A ON A.ARTICULO_=LF.ARTICULO_ ").When(kArticleJoin),
        Line("\tWHERE 1=1 ")},
       BranchFilters("LF", "F"),
       {Line("UNION ALL ")}});
}

// Branch 4: ticket lines, reduced by the ticket's own discount.
std::vector<StatementLine> TicketBranch() {
  // Each amount is scaled by (100-T.PORDTO)/100E0; for example, a base of 50 on a ticket at 10
  // becomes 45. As the last branch it ends without UNION ALL, since the closing ") VV" follows it
  // directly.
  return Joined({BranchHead("LT", "T", "T"),
                 {Line("       LT.ARTICULO_ AS ART, LT.BASE*((100-T.PORDTO)/100E0) AS BASE, "),
                  Line("       LT.CUANTIAIVA*((100-T.PORDTO)/100E0) AS IIVA, "),
                  Line("       LT.RECARGO*((100-T.PORDTO)/100E0) AS IRECARGO, "),
                  Line("       " + LineDiscount("LT") + " AS IMPDTO, "),
                  Line("       " + LineDiscount("LT") + " AS IMPDTOTOTAL, "),
                  Line("   \t(LT.BASE+LT.CUANTIAIVA+LT.RECARGO)*((100-T.PORDTO)/100E0) AS TOTAL "),
                  Line("\tFROM TICKET T "),
                  Line("\tJOIN LINEAVENTA LT ON (LT.TICKET_=T.TICKET_ AND LT.SERIE_=T.SERIE_) "),
                  Line("\tLEFT JOIN VENDEDOR VL ON (VL.VENDEDOR_ = LT.VENDEDOR_) "),
                  Line("\tINNER JOIN ARTICULO A ON A.ARTICULO_=LT.ARTICULO_ ").When(kArticleJoin),
                  Line("\tWHERE 1=1 ")},
                 BranchFilters("LT", "T")});
}

// A search of the text anywhere in a column, regardless of case.
StatementLine Contains(const std::string& start, const std::string& column) {
  // The search text is bound as TEXTO rather than written into the statement, and both sides are
  // lowered, so TX "ab" finds "xABy". Every Contains binds the same name from TX; the first in a
  // group gets an empty start and the rest "OR ", between the "AND ( " and ") " lines that enclose
  // them.
  return Line(start + "LOWER(" + column + ") LIKE LOWER('%' || :TEXTO || '%') ")
      .Bind("TEXTO", TextOf("TX"));
}

// GR is known by the time this runs, so exactly one AGRUPAR and DESCRIPCION pair is selected: AI
// "true" picks the article alias over its name, and NF "true" picks the customer's NOMBRE over
// NOMCOMERCIAL. The outer joins follow the same grouping, which is why the filters on A here hold
// only for article groups. The time lines compare only CAST(... AS TIME), so HI 08:00 with HF
// 14:00 keeps the mornings of every day in the period. HAVING keeps only customers with a positive
// discount when CO is DESCUENTO. CO picks at most one ORDER BY, with O appended as its direction,
// and any other CO leaves the order open.
const Query kSalesLines =
    Select(
        Joined(
            {{Line("SELECT "),
              Line("VV.ART AS AGRUPAR, A.ARTALIAS AS DESCRIPCION, ")
                  .When(kByArticle)
                  .When(TextIs("AI", "true")),
              Line("VV.ART AS AGRUPAR, A.NOMBRE AS DESCRIPCION, ")
                  .When(kByArticle)
                  .When(Not(TextIs("AI", "true"))),
              Line("COALESCE(VV.VENDEDOR_, '') AS AGRUPAR, COALESCE(V.NOMBRE, 'SIN VENDEDOR') AS "
                   "DESCRIPCION, ")
                  .When(kByEmployee),
              Line("VV.CLIENTE_ AS AGRUPAR, C.NOMBRE AS DESCRIPCION, ")
                  .When(kByCustomer)
                  .When(TextIs("NF", "true")),
              Line("VV.CLIENTE_ AS AGRUPAR, C.NOMCOMERCIAL AS DESCRIPCION, ")
                  .When(kByCustomer)
                  .When(Not(TextIs("NF", "true"))),
              Line("VV.ALMACEN_ AS ALMACEN, ").When(kWarehouse),
              Line("SUM(VV.CANTIDAD) AS CANTIDAD, "),
              Line("SUM(VV.BASE) AS BASE, SUM(VV.IIVA) AS IVA, "),
              Line("SUM(VV.IRECARGO) AS REC, SUM(VV.IMPDTO) AS DTO, SUM(VV.IMPDTOTOTAL) AS "
                   "DTOTOTAL, "),
              Line("SUM(VV.TOTAL) AS TOTAL "), Line("FROM ( ")},
             DeliveryNoteBranch(false),
             DeliveryNoteBranch(true),
             InvoiceBranch(),
             TicketBranch(),
             {Line(") VV "), Line("INNER JOIN ARTICULO A ON A.ARTICULO_=VV.ART  ").When(kByArticle),
              Line("LEFT JOIN VENDEDOR V ON V.VENDEDOR_=VV.VENDEDOR_ ").When(kByEmployee),
              Line("INNER JOIN CLIENTE C ON C.CLIENTE_=VV.CLIENTE_ ").When(kByCustomer),
              Line("WHERE 1=1 "),
              FromFirstDay("AND ( CAST(FECHACIERRE AS DATE) >= :FECHA_DESDE ) ").When(kClosingDate),
              UpToLastDay("AND ( CAST(FECHACIERRE AS DATE) <= :FECHA_HASTA ) ").When(kClosingDate),
              Line("AND ( CAST(FECHACIERRE AS TIME) >= CAST(:HORA_DESDE AS TIME) ) ")
                  .When(kClosingDate)
                  .When(TextNotEmpty("HI"))
                  .Bind("HORA_DESDE", TimestampOf("DESDE")),
              Line("AND ( CAST(FECHACIERRE AS TIME) <= CAST(:HORA_HASTA AS TIME) ) ")
                  .When(kClosingDate)
                  .When(TextNotEmpty("HF"))
                  .Bind("HORA_HASTA", TimestampOf("HASTA")),
              // The opening date is compared by its day, as the closing date is, so that
              // documents opened during the last day count.
              FromFirstDay("AND ( FECHA_APERTURA >= :FECHA_DESDE ) ").When(Not(kClosingDate)),
              UpToLastDay("AND ( CAST(FECHA_APERTURA AS DATE) <= :FECHA_HASTA ) ")
                  .When(Not(kClosingDate)),
              Line("AND ( ").When(kSearch).When(kByArticle),
              Contains("", "A.ARTICULO_").When(kSearch).When(kByArticle),
              Contains("OR ", "A.NOMBRE").When(kSearch).When(kByArticle),
              Contains("OR ", "A.ARTALIAS").When(kSearch).When(kByArticle),
              Line(") ").When(kSearch).When(kByArticle),
              Line("AND ( ").When(kSearch).When(kByCustomer),
              Contains("", "C.CLIENTE_").When(kSearch).When(kByCustomer),
              Contains("OR ", "C.NOMBRE")
                  .When(kSearch)
                  .When(kByCustomer)
                  .When(TextIs("NF", "true")),
              Contains("OR ", "C.NOMCOMERCIAL")
                  .When(kSearch)
                  .When(kByCustomer)
                  .When(Not(TextIs("NF", "true"))),
              Line(") ").When(kSearch).When(kByCustomer),
              // Articles whose code begins with '^' are no goods, except the hotel stay.
              Line("AND (LEFT(A.ARTICULO_,1) != '^' OR A.ARTICULO_='^ESTANCIA')").When(kByArticle),
              Line("AND (VV.ALMACEN_ = :ALMACEN)").When(kWarehouse).Bind("ALMACEN", TextOf("AL")),
              Line("AND (A.FAMILIA_ = :FAMILIA) ")
                  .When(kByArticle)
                  .When(kFamily)
                  .Bind("FAMILIA", TextOf("FA")),
              Line("AND (A.SUBFAMILIA_ = :SUBFAMILIA) ")
                  .When(kByArticle)
                  .When(kSubfamily)
                  .Bind("SUBFAMILIA", TextOf("SF")),
              Line("AND (A.MARCA_ = :MARCA) ")
                  .When(kByArticle)
                  .When(kBrand)
                  .Bind("MARCA", TextOf("MC")),
              Line("GROUP BY AGRUPAR, DESCRIPCION "), Line(", ALMACEN ").When(kWarehouse),
              Line("HAVING SUM(VV.IMPDTO)>0 ").When(kByCustomer).When(TextIs("CO", "DESCUENTO")),
              Line("ORDER BY CANTIDAD ", Opt("O")).When(TextIs("CO", "CANTIDAD")),
              Line("ORDER BY TOTAL ", Opt("O")).When(TextIs("CO", "IMPORTE")),
              Line("ORDER BY DTO ", Opt("O")).When(TextIs("CO", "DESCUENTO"))}}))
        .Counted()
        .Dump("query_ventas_lineas.sql");

// The employee groups ordered by discount answer the discount with the header's share.
AnswerField DiscountField() {
  // The choice between the two columns is made per row from GR and CO, which FromRow is told it
  // reads alongside both columns. A NULL sum, when every summed value was NULL, answers 0.0.
  return FromRow("dto", {"DTO", "DTOTOTAL"},
                 [](const fb::Statement& row, const Options& values) -> Answer {
                   const bool total =
                       values.Text("GR") == "EMPLEADO" && values.Text("CO") == "DESCUENTO";
                   const fb::Field field = row.Field(total ? "DTOTOTAL" : "DTO");
                   return field.IsNull() ? 0.0 : field.AsDouble();
                 },
                 {"GR", "CO"});
}

// ---- GetInvitaciones ----

const OptionTest kPerEmployee = TextIs("GR", "EMPLEADO");

// Builds one branch of the complimentary lines from a line table: `type` becomes the literal TIPO
// and `numberColumn` the document number. The WHERE keeps lines whose HORA falls from FI to FF by
// day, that are marked INVITACION 'S', not cancelled and not extra, and that belong to VD's
// employee when VD is non-empty. The inner join on VENDEDOR drops lines whose employee is not
// found there.
std::vector<StatementLine> ComplimentaryLines(const std::string& alias, const std::string& table,
                                              const std::string& type,
                                              const std::string& numberColumn, bool joinArticles) {
  const std::string& a = alias;
  std::vector<StatementLine> lines = {
      Line("SELECT " + a + ".VENDEDOR_ AS VENDEDOR_, V.NOMBRE AS NOMBRE, '" + type + "' AS TIPO, " +
           a + ".SERIE_ AS SERIE, "),
      Line(a + ".CAJA_ AS CAJA, " + a + "." + numberColumn + " AS NUMERO, " + a +
           ".NUM_LIN AS LINEA, " + a + ".ARTICULO_ AS ARTICULO, "),
      Line(a + ".CONCEPTO AS CONCEPTO, " + a + ".HORA AS FECHAHORA, " + a +
           ".CANTIDAD AS CANTIDAD "),
      Line("FROM " + table + " " + a + " "),
      Line("INNER JOIN VENDEDOR V ON V.VENDEDOR_=" + a + ".VENDEDOR_ ")};
  // Only the invoice branch joins ARTICULO, and its inner join leaves out invoice lines whose
  // article is not in ARTICULO.
  if (joinArticles)
    lines.push_back(Line("INNER JOIN ARTICULO A ON A.ARTICULO_=" + a + ".ARTICULO_ "));
  return Joined(
      {lines,
       {Line("WHERE 1=1 "), FromFirstDay("AND ( CAST(HORA AS DATE) >= :FECHA_DESDE ) "),
        UpToLastDay("AND ( CAST(HORA AS DATE) <= :FECHA_HASTA ) "),
        Line("AND V.VENDEDOR_=:VENDEDOR ").When(TextNotEmpty("VD")).Bind("VENDEDOR", TextOf("VD")),
        Line("AND INVITACION='S' AND LIN_ANULADA=0 AND ESEXTRA=0 ")}});
}

// With GR "EMPLEADO", the outer select fills the list columns with constants and answers COUNT(*)
// as CANTIDAD, grouped by employee with the largest count first. Otherwise it passes each line
// through, ordered by TIPO, SERIE, CAJA and NUMERO. UNION removes duplicate rows, but TIPO is 'F'
// in one branch and 'T' in the other, so rows of different branches never merge.
const Query kComplimentaryLines =
    Select(Joined({{Line("SELECT "),
                    Line("VENDEDOR_, NOMBRE, NULL AS TIPO, 0 AS SERIE, ").When(kPerEmployee),
                    Line("0 AS CAJA, 0 AS NUMERO, 0 AS LINEA, NULL AS ARTICULO, NULL AS CONCEPTO, "
                         "NULL AS FECHAHORA, COUNT(*) AS CANTIDAD ")
                        .When(kPerEmployee),
                    Line("VENDEDOR_, NOMBRE, TIPO, SERIE, CAJA, NUMERO, LINEA, ARTICULO, CONCEPTO, "
                         "FECHAHORA, CANTIDAD ")
                        .When(Not(kPerEmployee)),
                    Line("FROM  "), Line("( ")},
                   ComplimentaryLines("LF", "LINEAFACTURA", "F", "FACTURA_", true),
                   {Line("UNION ")},
                   ComplimentaryLines("LV", "LINEAVENTA", "T", "TICKET_", false),
                   {Line(") "), Line("GROUP BY VENDEDOR_, NOMBRE ").When(kPerEmployee),
                    Line("ORDER BY CANTIDAD DESC ").When(kPerEmployee),
                    Line("ORDER BY TIPO, SERIE, CAJA, NUMERO ").When(Not(kPerEmployee))}}))
        .Dump("query_invitaciones.sql");

// Both modes answer the same eleven fields in the same order, and only the time field differs: a
// constant empty text per employee, where FECHAHORA is NULL, and the formatted FECHAHORA when
// lines are listed.
std::vector<AnswerField> ComplimentaryFields(AnswerField moment) {
  return {AsString("vendedor", "VENDEDOR_"), AsString("nombre", "NOMBRE"),
          AsString("tipo", "TIPO"),          AsInteger("serie", "SERIE"),
          AsInteger("caja", "CAJA"),         AsInteger("numero", "NUMERO"),
          AsInteger("linea", "LINEA"),       AsString("articulo", "ARTICULO"),
          AsString("concepto", "CONCEPTO"),  std::move(moment),
          AsFloat("cantidad", "CANTIDAD")};
}

}  // namespace

// The period bounds the closing date when TF is "FT" (its time of day by HI and HF), otherwise
// the opening date. GR chooses the groups; any other GR is refused before the statement runs.
const DataMethod kGetVentasLineas =
    DataMethod("GetVentasLineas")
        .Keys({TextKey("GR").Required(kMissingGrouping),
               IntegerKey("CT", 0).Required(kMissingLinesPageSize), PageKey(), SortDirectionKey(),
               FirstDayKey().Required(kMissingFirstDay), LastDayKey(), TextKey("HI"), TextKey("HF"),
               TextKey("CO", "IMPORTE"), TextKey("AI", "false"), TextKey("NF", "false"),
               TextKey("TF", "FT"), TextKey("AL", "TODOS"), TextKey("FA", "TODAS"),
               TextKey("SF", "TODAS"), TextKey("MC", "TODAS"), TextKey("TX"),
               TextKey("VD", "TODOS")})
        .Steps({FrameStep::SessionCheck, FrameStep::OptionKeys, FrameStep::SessionValues,
                FrameStep::Connection, FrameStep::Statements, FrameStep::CountQuery,
                FrameStep::SuccessRecord})
        .Answer(
            {When(Not(kKnownGrouping),
                  {Fail("Tipo de agrupación no válido (se admite: ARTICULO, EMPLEADO, "
                        "CLIENTE)")}),
             DayWithTimeOf("DESDE", "FI", "HI", "Error convirtiendo hora inicial: "),
             DayWithTimeOf("HASTA", "FF", "HF", "Error convirtiendo hora final: "),
             Rows("DATA", kSalesLines,
                  {AsString("etiqueta", "AGRUPAR"), AsString("nombre", "DESCRIPCION"),
                   AsFloat("cantidad", "CANTIDAD"), AsFloat("base", "BASE"), AsFloat("iva", "IVA"),
                   AsFloat("rec", "REC"), DiscountField(), AsFloat("total", "TOTAL")})})
        .SuccessLog("GetVentasLineas ", Opt("GR"), " ", Opt("CO"), " ALL")
        .ErrorLog(ErrorRecord::WriteLog);

// GR "EMPLEADO" counts the lines per employee, most first; any other GR lists them.
const DataMethod kGetInvitaciones =
    DataMethod("GetInvitaciones")
        .Keys({FirstDayKey().Required(kMissingFirstDay), LastDayKey(), TextKey("GR", "EMPLEADO"),
               TextKey("VD")})
        .Answer(
            {When(kPerEmployee, {Rows("DATA", kComplimentaryLines,
                                      ComplimentaryFields(Constant("fecha_hora", "")))}),
             When(Not(kPerEmployee),
                  {Rows("DATA", kComplimentaryLines,
                        ComplimentaryFields(AsDateText("fecha_hora", "FECHAHORA").Guarded()))})})
        .SuccessLog("GetInvitaciones ", Opt("GR"))
        .ErrorLog(ErrorRecord::WriteLogBD);

}  // namespace ovisto
