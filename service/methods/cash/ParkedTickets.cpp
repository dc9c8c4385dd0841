/*
 * Defines the parked-ticket methods: tickets summed per salon or listed one by one, their
 * stock-affecting lines page by page, and the occupation of each salon. kParkedTickets is one
 * statement whose lines are chosen by ID and GR. Without an ID it groups per salon. With one it
 * lists the tickets of one salon, of no salon, or holding one article. The other two statements
 * are fixed, apart from the search text and paging.
 */
#include "service/methods/cash/ParkedTickets.h"

#include "service/frame/ConvertedValues.h"
#include "service/methods/common/OptionKeys.h"

namespace ovisto {
namespace {

// Without "ID" the tickets are summed per salon, whatever "GR" says: that is the one summary
// there is. With an "ID", "GR" says what it names.
constexpr const char* kNoId = "--noID--";
// ID's default is kNoId, so the summary is chosen when the client sends no ID, and also when it
// sends that very text.
const OptionTest kSummary = TextIs("ID", kNoId);
const OptionTest kDetail = Not(kSummary);
// In the detail, GR SALON with a non-empty ID filters by that salon's number. With an empty ID it
// lists tickets with no salon, including tickets with no localizer. A GR other than SALON or
// ARTICULO adds no filter, so every parked ticket is listed.
const OptionTest kOneSalon = AllOf(AllOf(kDetail, TextIs("GR", "SALON")), TextNotEmpty("ID"));
const OptionTest kWithoutSalon =
    AllOf(AllOf(kDetail, TextIs("GR", "SALON")), Not(TextNotEmpty("ID")));
const OptionTest kHoldingArticle = AllOf(kDetail, TextIs("GR", "ARTICULO"));

// Summary and detail give the same column names. The summary fills the per-ticket columns with 0
// or NULL and gives COUNT(*) as NUMDOCS, while the detail gives 1. The summary's GROUP BY and
// ORDER BY come before the WHERE lines, but every WHERE line needs the detail, so the two never
// meet. The salon filter binds ID_SALON as an integer, and the article test binds ID as text.
// Tickets without a localizer or salon fall into the null salon.
const Query kParkedTickets = Select({
    Line("SELECT "),
    Line("0 AS NUMERO, NULL AS VENDEDOR, 0 AS CAJA, 0 AS SERIE, 0 AS TURNO, NULL AS FECHA, ")
        .When(kSummary),
    Line(
        "NULL AS LOCALIZADOR, NULL AS DESC_LOCALIZADOR, S.SALON_ AS SALON, S.NOMBRE AS NOM_SALON, ")
        .When(kSummary),
    Line("SUM(TA.NCOMENSALES) AS NCOMENSALES, ").When(kSummary),
    Line("SUM(TA.BASE) AS BASE, SUM(TA.CUANTIAIVA)AS IVA, SUM(TA.CUANTIARECARGO) AS REC, "
         "SUM(TA.IMPORTEDTO) AS DTO, ")
        .When(kSummary),
    Line("SUM(TA.BASE+TA.CUANTIAIVA+TA.CUANTIARECARGO-TA.IMPORTEDTO) AS TOTAL, ").When(kSummary),
    Line("COUNT(*) AS NUMDOCS ").When(kSummary),
    Line("TA.TICKET_ AS NUMERO, TA.VENDEDOR_ AS VENDEDOR, TA.CAJA_ AS CAJA, TA.SERIE_ AS SERIE, "
         "TA.TURNO AS TURNO, TA.FECHAAPERTURA AS FECHA, ")
        .When(kDetail),
    Line("TA.LOCALIZADOR AS LOCALIZADOR, L.DESCLOC AS DESC_LOCALIZADOR, S.SALON_ AS SALON, "
         "S.NOMBRE AS NOM_SALON, ")
        .When(kDetail),
    Line("TA.NCOMENSALES AS NCOMENSALES, ").When(kDetail),
    Line("TA.BASE AS BASE, TA.CUANTIAIVA AS IVA, TA.CUANTIARECARGO AS REC, TA.IMPORTEDTO AS DTO, ")
        .When(kDetail),
    Line("(TA.BASE+TA.CUANTIAIVA+TA.CUANTIARECARGO-TA.IMPORTEDTO) AS TOTAL, ").When(kDetail),
    Line("1 AS NUMDOCS ").When(kDetail),
    Line("FROM TICKET_APARCADO TA "),
    Line("LEFT JOIN LOCALIZADOR L ON TA.LOCALIZADOR=L.LOCALIZADOR_ "),
    Line("LEFT JOIN SALON S ON L.SALON=S.SALON_ "),
    Line("GROUP BY SALON, NOM_SALON").When(kSummary),
    Line("ORDER BY SALON ASC").When(kSummary),
    Line("WHERE S.SALON_=:ID ").When(kOneSalon).Bind("ID", IntegerOf("ID_SALON")),
    Line("WHERE S.SALON_ IS NULL ").When(kWithoutSalon),
    Line("ORDER BY LOCALIZADOR ASC").When(AllOf(kDetail, TextIs("GR", "SALON"))),
    // A ticket holds an article when one of its lines is that article, or a combined article of
    // which it is a component. Tickets are matched on their three key columns.
    Line("WHERE EXISTS (").When(kHoldingArticle),
    Line("    SELECT 1 ").When(kHoldingArticle),
    Line("    FROM LINEAVENTA_APARCADO LA ").When(kHoldingArticle),
    Line("    LEFT JOIN VAL_PROP_LINEAVENTA_APARCADO VPLA ON VPLA.SERIE_=LA.SERIE_ AND "
         "VPLA.CAJA_=LA.CAJA_ AND VPLA.TICKET_=LA.TICKET_ AND VPLA.NUM_LIN=LA.NUM_LIN ")
        .When(kHoldingArticle),
    Line("    LEFT JOIN DESGLOSE D ON D.DESGLOSE_=VPLA.DESGLOSE_ AND D.ARTICULO_=VPLA.ARTICULO_ ")
        .When(kHoldingArticle),
    Line("    LEFT JOIN ARTCOMBINADO AC ON AC.COMBINADO_=LA.ARTICULO_ ").When(kHoldingArticle),
    Line("    LEFT JOIN ARTICULO AAC ON AC.ARTICULO_=AAC.ARTICULO_ ").When(kHoldingArticle),
    Line("    WHERE LA.SERIE_=TA.SERIE_ AND LA.CAJA_=TA.CAJA_ AND LA.TICKET_=TA.TICKET_ ")
        .When(kHoldingArticle),
    Line("    AND IIF(AC.COMBINADO_ IS NULL, LA.ARTICULO_, AC.ARTICULO_) = :ID ) ")
        .When(kHoldingArticle)
        .Bind("ID", TextOf("ID")),
});

// The summary's date is the null of its select list, read as text: always the empty text. A
// ticket's date that cannot be read as a date leaves the key out.
AnswerField TicketDate() {
  // The choice depends on ID, which is named as an option the field reads. The summary reads FECHA
  // as a string, and a single ticket reads it as date text.
  return FromRow("fecha", {"FECHA"},
                 [](const fb::Statement& row, const Options& values) {
                   return *ReadValue(row, values.Text("ID") == kNoId
                                              ? AsString("fecha", "FECHA")
                                              : AsDateText("fecha", "FECHA"));
                 },
                 {"ID"})
      .Guarded();
}

// Gives one row per parked line whose effective article affects stock. The effective article is a
// combined article's component, else a pack's article, else the line's own, and it also supplies
// the name and alias. Lines whose own article code starts with '^' are left out. Lines with a menu
// code count only when PARTEDEMENU is 'S'. FACTOR prefers the extra's factor, then the
// breakdown's, then the combined, pack or article factor, each 0 read as 1. The search looks only
// at the line's own article.
const Query kStockLines = Select({
    Line("SELECT "),
    Line("LA.SERIE_ AS SERIE_, LA.CAJA_ AS CAJA_ , LA.TICKET_ AS TICKET_, "),
    Line("LA.CANTIDAD AS CANTIDAD, LA.NUM_LIN AS NUM_LIN, "),
    Line("IIF(AC.COMBINADO_ IS NOT NULL, AC.ARTICULO_, IIF(AP.PACK_ IS NOT NULL, AAP.ARTICULO_, "
         "LA.ARTICULO_ )) AS ARTICULO_, "),
    Line("LA.CONCEPTO AS CONCEPTO, "),
    Line("IIF(AC.COMBINADO_ IS NOT NULL, AAC.NOMBRE, IIF(AP.PACK_ IS NOT NULL, AAP.NOMBRE, "
         "A.NOMBRE)) AS ART_NOMBRE, "),
    Line("IIF(AC.COMBINADO_ IS NOT NULL, AAC.ARTALIAS, IIF(AP.PACK_ IS NOT NULL, AAP.ARTALIAS, "
         "A.ARTALIAS)) AS ART_ALIAS, "),
    Line("VPLA.DESGLOSE_ AS DESGLOSE_,"),
    Line("IIF (LA.ESEXTRA=1, "),
    Line("\tEA.FACTOREXTRA, "),
    Line("\tIIF (D.DESGLOSE_ IS NOT NULL, "),
    Line("\t\tD.FACTOR, "),
    Line("\t\tIIF (AC.COMBINADO_ IS NOT NULL, "),
    Line("\t\t\tIIF (AC.FACTOR=0, 1, AC.FACTOR), "),
    Line("\t\t\tIIF (AP.PACK_ IS NOT NULL, "),
    Line("\t\t\t\tIIF (AP.FACTOR=0, 1, AP.FACTOR), "),
    Line("\t\t\t\tIIF (A.FACTOR=0, 1, A.FACTOR))))) "),
    Line("AS FACTOR"),
    Line("FROM LINEAVENTA_APARCADO LA"),
    Line("LEFT JOIN ARTICULO A ON LA.ARTICULO_=A.ARTICULO_"),
    Line("LEFT JOIN VAL_PROP_LINEAVENTA_APARCADO VPLA ON VPLA.SERIE_=LA.SERIE_ AND "
         "VPLA.CAJA_=LA.CAJA_ AND VPLA.TICKET_=LA.TICKET_ AND VPLA.NUM_LIN=LA.NUM_LIN"),
    Line("LEFT JOIN DESGLOSE D ON D.DESGLOSE_=VPLA.DESGLOSE_ AND D.ARTICULO_=VPLA.ARTICULO_"),
    Line("LEFT JOIN ARTCOMBINADO AC ON AC.COMBINADO_=LA.ARTICULO_ "),
    Line("LEFT JOIN ARTPACK AP ON AP.PACK_=LA.ARTICULO_ "),
    Line("LEFT JOIN ARTICULO AAC ON AC.ARTICULO_=AAC.ARTICULO_"),
    Line("LEFT JOIN ARTICULO AAP ON AP.ARTICULO_=AAP.ARTICULO_ "),
    Line("LEFT JOIN EXTRAART EA ON LA.ESEXTRA=1 AND LA.GRUPOEXTRA_=EA.GRUPOEXTRA_ AND "
         "LA.ARTICULO_=EA.ARTICULO_ "),
    Line("WHERE LEFT(A.ARTICULO_,1) != '^' "),
    Line("AND IIF(AC.COMBINADO_ IS NOT NULL, AAC.AFECTA_STOCK='S', IIF(AP.PACK_ IS NOT NULL, "
         "AAP.AFECTA_STOCK='S', A.AFECTA_STOCK='S')) "),
    Line("AND ((LA.CODIGOMENU!='0' AND LA.PARTEDEMENU='S') OR LA.CODIGOMENU='0' OR "
         "LA.CODIGOMENU='')"),
    // The search text matches the line's own article by code, name or alias, in any case.
    Line("AND ( ").When(TextNotEmpty("TX")),
    Line("LOWER(A.ARTICULO_) LIKE LOWER('%' || :TX || '%') ")
        .When(TextNotEmpty("TX"))
        .Bind("TX", TextOf("TX")),
    Line("OR LOWER(A.NOMBRE) LIKE LOWER('%' || :TX || '%') ").When(TextNotEmpty("TX")),
    Line("OR LOWER(A.ARTALIAS) LIKE LOWER('%' || :TX || '%') ").When(TextNotEmpty("TX")),
    Line(") ").When(TextNotEmpty("TX")),
    Line("ORDER BY A.ARTICULO_ ASC"),
});

// The article's alias when "AI" is "true" exactly, else its name.
AnswerField ArticleName() {
  // Both columns already hold the effective article's name and alias. An AI of "TRUE", or no AI at
  // all, gives the name.
  return FromRow(
      "nombre", {"ART_NOMBRE", "ART_ALIAS"},
      [](const fb::Statement& row, const Options& values) {
        return Answer(
            row.Field(values.Text("AI") == "true" ? "ART_ALIAS" : "ART_NOMBRE").AsString());
      },
      {"AI"});
}

}  // namespace

// ID_SALON is converted from ID only when the one-salon filter will bind it, so the conversion
// runs for that filter alone. Every row carries tipo "TA".
const DataMethod kGetTicketsAparcados =
    DataMethod("GetTicketsAparcados")
        .Keys({TextKey("GR", "SALON").Required("Debe enviar un grupo de datos"),
               TextKey("O", "DESC"), TextKey("ID", kNoId), TextKey("CO", "FECHA")})
        .Answer(
            {When(kOneSalon, {IntegerFromText("ID_SALON", "ID")}),
             Rows("DATA", kParkedTickets.Dump("query_tickets_aparcados.sql"),
                  {Constant("tipo", "TA"), AsInteger("caja", "CAJA"), AsInteger("serie", "SERIE"),
                   AsInteger("turno", "TURNO"), AsInteger("numero", "NUMERO"), TicketDate(),
                   AsString("vendedor", "VENDEDOR"), AsString("localizador", "LOCALIZADOR"),
                   AsString("desc_loc", "DESC_LOCALIZADOR"), AsString("salon", "SALON"),
                   AsString("nom_salon", "NOM_SALON"), AsFloat("base", "BASE"),
                   AsFloat("iva", "IVA"), AsFloat("rec", "REC"), AsFloat("dto", "DTO"),
                   AsFloat("total", "TOTAL"), AsInteger("num_docs", "NUMDOCS")})})
        .SuccessLog("GetTicketsAparcados ", Opt("GR"))
        .ErrorLog(ErrorRecord::WriteLogBD);

// "O" is read and changes nothing: the lines always come by article.
const DataMethod kGetLineasAparcadas =
    DataMethod("GetLineasAparcadas")
        .Keys({TextKey("AI"), PageSizeKey().Required(kMissingPageSize), PageKey(),
               TextKey("O", "DESC"), TextKey("TX")})
        .Answer(
            {Rows("DATA", kStockLines.Paged().Dump("query_lineas_aparcadas.sql"),
                  {AsInteger("serie", "SERIE_"), AsInteger("caja", "CAJA_"),
                   AsInteger("numero", "TICKET_"), AsString("articulo", "ARTICULO_"), ArticleName(),
                   AsString("concepto", "CONCEPTO"), AsFloat("cantidad", "CANTIDAD"),
                   AsFloat("factor", "FACTOR"), AsInteger("linea", "NUM_LIN")})})
        .SuccessLog("GetLineasAparcadas")
        .ErrorLog(ErrorRecord::WriteLog);

// The parked tickets are summed per localizer first, so each localizer joins once and its seats
// are not counted once per ticket. Occupied seats are the largest diner count among a localizer's
// tickets. For example, a localizer of 4 seats with parked tickets of 2 and 3 diners adds 4 to
// NCOMENS_SALON, 3 to NCOMENS_OCUPADOS and 2 to NUMDOCS. Localizers without tickets add nothing to
// the ticket sums.
const DataMethod kGetOcupacion =
    DataMethod("GetOcupacion")
        .Statement({Line("SELECT S.SALON_, S.NOMBRE, SUM(L.NCOMENSALES) AS NCOMENS_SALON, "),
                    Line("SUM(TA.TA_NCOMENSALES) AS NCOMENS_OCUPADOS, "),
                    Line("SUM(TA.TA_BASE) AS BASE, SUM(TA.TA_IVA) AS IVA, "),
                    Line("SUM(TA.TA_REC) AS REC, SUM(TA.TA_DTO) AS DTO, "),
                    Line("SUM(TA.TA_TOTAL) AS TOTAL, "), Line("SUM(TA_NUMDOCS) AS NUMDOCS "),
                    Line("FROM LOCALIZADOR L "), Line("LEFT JOIN SALON S ON L.SALON=S.SALON_ "),
                    Line("LEFT JOIN "), Line("\t( "),
                    Line("\tSELECT LOCALIZADOR, MAX(NCOMENSALES) AS TA_NCOMENSALES, "),
                    Line("\tCOUNT(*) as TA_NUMDOCS, "),
                    Line("\tSUM(BASE) AS TA_BASE, SUM(CUANTIAIVA) AS TA_IVA, "),
                    Line("\tSUM(CUANTIARECARGO) AS TA_REC, SUM(IMPORTEDTO) AS TA_DTO, "),
                    Line("\tSUM(BASE+CUANTIAIVA+CUANTIARECARGO-IMPORTEDTO) AS TA_TOTAL "),
                    Line("\tFROM TICKET_APARCADO GROUP BY LOCALIZADOR "), Line("\t) "),
                    Line("TA ON TA.LOCALIZADOR = L.LOCALIZADOR_ "),
                    Line("GROUP BY S.SALON_, S.NOMBRE ")})
        .Dump("query_ocupacion_localizadores.sql")
        .Rows({AsInteger("salon", "SALON_"), AsString("nom_salon", "NOMBRE"),
               AsInteger("comens_salon", "NCOMENS_SALON"),
               AsInteger("comens_actual", "NCOMENS_OCUPADOS"), AsFloat("base", "BASE"),
               AsFloat("iva", "IVA"), AsFloat("rec", "REC"), AsFloat("dto", "DTO"),
               AsFloat("total", "TOTAL"), AsInteger("num_docs", "NUMDOCS")})
        .SuccessLog("GetOcupacion")
        .ErrorLog(ErrorRecord::WriteLogBD);

}  // namespace ovisto
