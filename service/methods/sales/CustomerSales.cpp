/*
 * Builds three data methods that list a period's sales with discounts, either one row per customer
 * or the documents of one customer. Each statement is assembled from SQL line pieces, and option
 * tests on ID and CO decide which pieces are included. Those pieces are the column prefix, the
 * aggregate or per-document amounts, the customer search, and the shared tail of grouping,
 * customer filter and sort. Every method maps its result rows through CustomerRow, so the
 * per-customer and per-document forms answer the same keys. For per-customer rows, constant
 * columns stand in for the document fields.
 */
#include "service/methods/sales/CustomerSales.h"

#include "service/methods/common/OptionKeys.h"
#include "service/methods/sales/SaleDocumentFilters.h"

namespace ovisto {
namespace {

// Reported through Required when the CT key, the number of rows to return, is missing from
// GetVentasClientes or GetDescuentosCabeceraClientes.
const char* const kMissingRowCount = "Debe indicarse la catidad de datos a devolver";
// Reported when GetDocumentosLineasDto receives no ID.
const char* const kMissingCustomer = "Debe indicarse un identificador";

// ID "0" (the preset) answers one row per customer; any other ID that customer's documents.
const OptionTest kPerCustomer = TextIs("ID", "0");
// CO "DESCUENTO" keeps only groups or documents with a discount amount and sorts them by DTO. Any
// other CO, such as the preset "IMPORTE", sorts by total (per customer) or by closing time (per
// document).
const OptionTest kByDiscount = TextIs("CO", "DESCUENTO");

// "fecha": the per-customer rows carry none (the empty text); a document its closing time as date
// text, left out of the row when it cannot be read as one.
AnswerField DocumentDate() {
  // The value depends on the ID option as well as the FECHA column, because the same column holds
  // NULL or a closing time depending on which statement form was built.
  return FromRow("fecha", {"FECHA"},
                 [](const fb::Statement& row, const Options& values) {
                   // The per-customer statement selects NULL AS FECHA through kCustomerColumns, so
                   // the column is read as text, not as a date.
                   if (kPerCustomer(values)) return *ReadValue(row, AsString("fecha", "FECHA"));
                   // In the per-document form FECHA is DV.FECHACIERRE, selected by
                   // kDocumentColumns.
                   return *ReadValue(row, AsDateText("fecha", "FECHA"));
                 },
                 {"ID"})
      .Guarded();
}

// The fourteen keys of every row of these methods.
std::vector<AnswerField> CustomerRow(AnswerField date) {
  // The key order is the same for every method. The date field is passed in and moved into the
  // sixth place: GetDocumentosLineasDto passes a guarded AsDateText, and the other two methods
  // pass DocumentDate. "cliente" reads the CLIENTE_ alias that kCustomerNames or the
  // GetDocumentosLineasDto column line selects.
  return {AsString("tipo", "TIPO"),
          AsInteger("caja", "CAJA"),
          AsInteger("serie", "SERIE"),
          AsInteger("numero", "NUMERO"),
          AsString("vendedor", "VENDEDOR"),
          std::move(date),
          AsInteger("cliente", "CLIENTE_"),
          AsString("nombre", "NOMBRE"),
          AsString("nom_comercial", "NOMCOMERCIAL"),
          AsFloat("base", "BASE"),
          AsFloat("iva", "IVA"),
          AsFloat("rec", "REC"),
          AsFloat("dto", "DTO"),
          AsFloat("total", "TOTAL")};
}

// Per-document column prefix. Its aliases are the first six columns CustomerRow reads, and the
// trailing comma lets the customer columns follow directly.
const StatementLine kDocumentColumns = Line(
    "DV.TIPO AS TIPO, DV.CAJA_ AS CAJA, DV.SERIE_ AS SERIE, DV.NDOC_ AS NUMERO, DV.VENDEDOR_ "
    "AS VENDEDOR, DV.FECHACIERRE AS FECHA, ");
// Per-customer counterpart of kDocumentColumns. It selects the same six aliases as constants, so
// grouped rows answer the same keys: tipo and vendedor empty, and caja, serie and numero 0.
// Constants need no GROUP BY entry.
const StatementLine kCustomerColumns =
    Line("NULL AS TIPO, 0 AS CAJA, 0 AS SERIE, 0 AS NUMERO, NULL AS VENDEDOR, NULL AS FECHA, ");
// Used by both forms of GetVentasClientes and GetDescuentosCabeceraClientes.
// GetDocumentosLineasDto writes its own line, which also selects VENDEDOR_.
const StatementLine kCustomerNames =
    Line("DV.CLIENTE_ AS CLIENTE_, C.NOMBRE AS NOMBRE, C.NOMCOMERCIAL AS NOMCOMERCIAL, ");
// Lists every non-aggregated column of kCustomerNames, as the SQL GROUP BY rule requires.
// Customers who share a code but differ in name or trade name would therefore form separate
// groups.
const StatementLine kCustomerGroup = Line("GROUP BY DV.CLIENTE_, C.NOMBRE, C.NOMCOMERCIAL ");

// The customer's code, name or trade name holds the text, in any letter case. The text is bound;
// its type is given, or the database would take the length of the code's digits for it.
std::vector<StatementLine> CustomerSearchLines() {
  // The '%' on both sides lets the text match anywhere, and LOWER on both sides ignores letter
  // case. For example, TX "ana" matches the name "Mariana". The parameter :TX appears in all three
  // comparisons.
  const std::string pattern = "LIKE LOWER('%' || CAST(:TX AS VARCHAR(1000)) || '%') ";
  // The opening and closing lines wrap the three ORs in brackets, so they cannot loosen the period
  // and closing-time conditions joined by AND before them. The binding of TX is attached only to
  // the third comparison. These lines are added only per customer and only when TX is not empty.
  return {Line("AND ( "), Line("LOWER(C.CLIENTE_) " + pattern),
          Line("OR LOWER(C.NOMBRE) " + pattern),
          Line("OR LOWER(C.NOMCOMERCIAL) " + pattern).Bind("TX", TextOf("TX")), Line(") ")};
}

// The end of a statement by form and CO: per customer the groups (with a discount amount, or a
// total other than 0, or all) by discount or total; per document the customer's documents (with
// a discount amount, or all) by discount or closing time.
std::vector<StatementLine> CustomerTail(const char* withDiscount, const char* documentWithDiscount,
                                        const char* byClosing) {
  // In the per-customer form, GROUP BY comes first and then at most one HAVING: withDiscount when
  // CO is "DESCUENTO", and a nonzero total when CO is "IMPORTE". Any other CO value adds neither.
  // The per-document form has no grouping: it appends the customer filter, with ID bound as an
  // integer, and documentWithDiscount when CO is "DESCUENTO". Opt("O") appends the sort direction
  // to the chosen ORDER BY. For example, ID "12" with CO "IMPORTE" gives "AND DV.CLIENTE_=:ID"
  // followed by byClosing.
  return Lines(
      {OnlyWhen(kPerCustomer,
                {kCustomerGroup, Line(withDiscount).When(kByDiscount),
                 Line("HAVING SUM(DV.IMPORTETOTAL)<>0 ").When(TextIs("CO", "IMPORTE"))}),
       OnlyWhen(Not(kPerCustomer), {Line("AND DV.CLIENTE_=:ID ").Bind("ID", IntegerFromText("ID")),
                                    Line(documentWithDiscount).When(kByDiscount)}),
       {Line("ORDER BY DTO ", Opt("O")).When(kByDiscount),
        Line("ORDER BY TOTAL ", Opt("O")).When(Not(kByDiscount)).When(kPerCustomer),
        Line(byClosing, Opt("O")).When(Not(kByDiscount)).When(Not(kPerCustomer))}});
}

}  // namespace

// ID "0" lists the documents of customer 0: it is no special value here.
const DataMethod kGetDocumentosLineasDto =
    DataMethod("GetDocumentosLineasDto")
        .Keys({SortDirectionKey(), FirstDayKey().Required(kMissingFirstDay), LastDayKey(),
               TextKey("ID").Required(kMissingCustomer), ClosingOrOpeningKey()})
        .Answer({IdIsAnInteger("ID"),
                 Rows("DATA",
                      Select(Lines(
                          {{Line("SELECT "),
                            kDocumentColumns,
                            Line("DV.CLIENTE_ AS CLIENTE_, C.NOMBRE AS NOMBRE, C.NOMCOMERCIAL AS "
                                 "NOMCOMERCIAL, DV.VENDEDOR_ AS VENDEDOR_, "),
                            Line("DV.BASE AS BASE, DV.CUANTIAIVA AS IVA, DV.CUANTIARECARGO AS REC, "
                                 "DV.IMPORTEDTO AS DTO, "),
                            Line("DV.IMPORTETOTAL AS TOTAL "),
                            Line("FROM VIEW_DOCS_VENTA DV "),
                            Line("LEFT JOIN CLIENTE C ON DV.CLIENTE_=C.CLIENTE_ "),
                            Line("WHERE "),
                            Line("(EXISTS "),
                            Line(" ( "),
                            Line("\t SELECT * "),
                            Line("\t from view_ventas vv "),
                            Line("\t where "),
                            Line("\t vv.importedto>0 "),
                            Line("\t and vv.tipo_doc='TI' "),
                            Line("\t and dv.tipo='T' "),
                            Line("\t and vv.turno=dv.turno "),
                            Line("\t and vv.caja_=dv.caja_ "),
                            Line("\t and vv.serie_=dv.serie_ "),
                            Line("\t and vv.num_doc=dv.ndoc_ "),
                            Line("  ) "),
                            Line("  OR EXISTS "),
                            Line("  ( "),
                            Line("\t SELECT * "),
                            Line("\t from view_ventas vv "),
                            Line("\t where "),
                            Line("\t vv.importedto>0 "),
                            Line("    and (vv.tipo_doc='FV' or vv.tipo_doc='FT') "),
                            Line("  \t and dv.tipo='F' "),
                            Line(" \t and vv.serie_=dv.serie_ "),
                            Line("    and vv.num_doc=dv.ndoc_ "),
                            Line("  ) "),
                            Line(") ")},
                           PeriodLines(),
                           {Line("AND DV.CLIENTE_=:ID ").Bind("ID", IntegerFromText("ID")),
                            Line("ORDER BY FECHACIERRE ", Opt("O"))}})),
                      CustomerRow(AsDateText("fecha", "FECHA").Guarded()))})
        .SuccessLog("GetDocumentosLineasDto ")
        .ErrorLog(ErrorRecord::WriteLog);

// The discount of a customer is rebuilt per document from its header percentage, else from its
// invoice's percentage or amount; a document's "dto" is that percentage. An invoice with a base of
// 0 adds no discount (its share of the base cannot be computed).
const DataMethod kGetVentasClientes =
    DataMethod("GetVentasClientes")
        .Keys({IntegerKey("CT", 0).Required(kMissingRowCount), PageKey(), SortDirectionKey(),
               FirstDayKey().Required(kMissingFirstDay), LastDayKey(), FirstHourKey(),
               LastHourKey(), TextKey("ID", "0"), TextKey("CO", "IMPORTE"), ClosingOrOpeningKey(),
               TextKey("TX")})
        .Answer(
            {IdIsAnInteger("ID", Not(kPerCustomer)),
             Rows("DATA",
                  Select(
                      Lines(
                          {{Line("SELECT ")},
                           OnlyWhen(
                               kPerCustomer,
                               {kCustomerColumns, kCustomerNames,
                                Line("SUM(DV.BASE) AS BASE, SUM(DV.CUANTIAIVA) AS IVA, "
                                     "SUM(DV.CUANTIARECARGO) AS REC, "),
                                Line("SUM(CASE "),
                                Line("\tWHEN DV.PORDTO=100 THEN (DV.IMPORTETOTAL) "),
                                Line("\tWHEN DV.PORDTO>0 THEN "
                                     "((DV.IMPORTETOTAL)*DV.PORDTO)/(100-DV.PORDTO) "),
                                Line("\tELSE "), Line("\t\tCASE "),
                                Line("\t\t\tWHEN F.PORDTO IS NULL THEN 0 "),
                                Line("\t\t\tWHEN F.PORDTO=100 THEN (F.IMPORTETOTAL) "),
                                Line("\t\t\tWHEN (F.PORDTO=0 AND F.IMPORTEDTO>0 AND F.BASE<>0) "),
                                Line("\t\t\tTHEN (F.IMPORTETOTAL+F.IMPORTEDTO+F.CUANTIAIVA) * "
                                     "(F.IMPORTEDTO/F.BASE) "),
                                Line("\t\t\tELSE ((F.IMPORTETOTAL)*F.PORDTO)/(100-F.PORDTO) "),
                                Line("\t\tEND "), Line("END) AS DTO, "),
                                Line("SUM(DV.IMPORTETOTAL) AS TOTAL ")}),
                           OnlyWhen(
                               Not(kPerCustomer),
                               {kDocumentColumns, kCustomerNames,
                                Line("DV.BASE AS BASE, DV.CUANTIAIVA AS IVA, DV.CUANTIARECARGO "
                                     "AS REC, "),
                                Line("CASE "), Line("\tWHEN DV.PORDTO>0 THEN DV.PORDTO "),
                                Line("\tELSE "), Line("\t\tCASE "),
                                Line("\t\t\tWHEN F.PORDTO IS NULL THEN 0 "),
                                Line("\t\t\tWHEN F.PORDTO>0 THEN F.PORDTO "),
                                Line("\t\t\tWHEN (F.PORDTO=0 AND F.IMPORTEDTO>0 AND F.BASE<>0) "),
                                Line("\t\t\tTHEN (F.IMPORTEDTO/F.BASE)*100 "),
                                Line("\t\t\tELSE 0 "), Line("\t\tEND "), Line("END AS DTO, "),
                                Line("DV.IMPORTETOTAL AS TOTAL ")}),
                           {Line("FROM VIEW_DOCS_VENTA DV "),
                            Line("LEFT JOIN CLIENTE C ON C.CLIENTE_=DV.CLIENTE_ "),
                            Line("LEFT JOIN FACTURA F ON DV.TIPO='F' AND DV.SERIE_=F.SERIE_ AND "
                                 "DV.NDOC_=F.FACTURA_ "),
                            Line("WHERE 1=1 ")},
                           PeriodLines("DV."),
                           ClosingTimeLines("DV."),
                           OnlyWhen(AllOf(kPerCustomer, TextNotEmpty("TX")), CustomerSearchLines()),
                           CustomerTail("HAVING (SUM(DV.IMPORTEDTO)>0 OR SUM(F.IMPORTEDTO)>0) ",
                                        "AND (DV.IMPORTEDTO>0 OR F.IMPORTEDTO>0) ",
                                        "ORDER BY DV.FECHACIERRE ")}))
                      .Counted()
                      .Dump("GetVentasClientes.sql"),
                  CustomerRow(DocumentDate()))})
        .SuccessLog("GetVentasClientes ", Opt("CO"))
        .ErrorLog(ErrorRecord::WriteLog);

// "dto" of a customer sums the discount that each document's header percentage stands for.
const DataMethod kGetDescuentosCabeceraClientes =
    DataMethod("GetDescuentosCabeceraClientes")
        .Keys({IntegerKey("CT", 0).Required(kMissingRowCount), PageKey(), SortDirectionKey(),
               FirstDayKey().Required(kMissingFirstDay), LastDayKey(), TextKey("ID", "0"),
               TextKey("CO", "IMPORTE"), ClosingOrOpeningKey()})
        .Answer(
            {IdIsAnInteger("ID", Not(kPerCustomer)),
             Rows("DATA",
                  Select(Lines({{Line("SELECT ")},
                                OnlyWhen(kPerCustomer,
                                         {kCustomerColumns, kCustomerNames,
                                          Line("SUM(DV.BASE) AS BASE, SUM(DV.CUANTIAIVA) AS IVA, "
                                               "SUM(DV.CUANTIARECARGO) AS REC, "),
                                          Line("SUM(CASE DV.PORDTO WHEN 100 THEN (DV.IMPORTETOTAL) "
                                               "ELSE ((DV.IMPORTETOTAL)*DV.PORDTO)/(100-DV.PORDTO) "
                                               "END) AS DTO, "),
                                          Line("SUM(IMPORTETOTAL) AS TOTAL ")}),
                                OnlyWhen(Not(kPerCustomer),
                                         {kDocumentColumns, kCustomerNames,
                                          Line("DV.BASE AS BASE, DV.CUANTIAIVA AS IVA, "
                                               "DV.CUANTIARECARGO AS REC, DV.PORDTO AS DTO, "),
                                          Line("DV.IMPORTETOTAL AS TOTAL ")}),
                                {Line("FROM VIEW_DOCS_VENTA DV "),
                                 Line("LEFT JOIN CLIENTE C ON C.CLIENTE_=DV.CLIENTE_ "),
                                 Line("WHERE 1=1 ")},
                                PeriodLines(),
                                CustomerTail("HAVING SUM(DV.IMPORTEDTO)>0 ", "AND DV.IMPORTEDTO>0 ",
                                             "ORDER BY FECHACIERRE ")}))
                      .Counted(),
                  CustomerRow(DocumentDate()))})
        .SuccessLog("GetDescuentosCabeceraClientes ", Opt("CO"))
        .ErrorLog(ErrorRecord::WriteLog);

}  // namespace ovisto
