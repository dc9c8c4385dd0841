/*
 * Defines two declarative data methods: GetBuscar, which looks up customers or articles whose code
 * or names contain a piece of text, and GetCliente, which reads one customer's record by code.
 * Each method lists its request keys and then answer steps that run in list order. For GetBuscar
 * those steps are a refusal of any unknown GR, a derived BUSCADO option holding the upper-cased
 * search text, and the one Rows step chosen by GR, which runs its query and maps each row into the
 * DATA array. Queries are built from Line pieces whose placeholders take their values from the
 * request options when bound.
 */
#include "service/methods/sales/Search.h"

#include <string>
#include <vector>

#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/IntConvert.h"
#include "service/frame/AnyOf.h"
#include "service/frame/DerivedValue.h"

namespace ovisto {
namespace {

// Exact text tests on GR, shared by the refusal test and by the two branches, so a GR that passes
// the refusal selects exactly one query; "cliente" in lower case is refused.
const OptionTest kCustomers = TextIs("GR", "CLIENTE");
const OptionTest kArticles = TextIs("GR", "ARTICULO");

// The text is found anywhere in the column, regardless of case: the search text is upper case
// and the column is turned to it.
StatementLine Contains(const std::string& start, const std::string& column) {
  // Each call adds one condition that binds the same BUSCADO option, so all conditions of a search
  // test the same text. Example: CA "pan" gives BUSCADO "PAN" and the pattern '%PAN%', and a
  // NOMBRE of "Empanada" matches because upper() makes it "EMPANADA".
  return Line(start + "upper(" + column + ") LIKE '%' || :BUSCADO || '%' ")
      .Bind("BUSCADO", TextOf("BUSCADO"));
}

// The three conditions are joined by OR, so a customer matches when its code, name or trade name
// contains the text; the query sets no row limit.
const Query kCustomerSearch =
    Select({Line("SELECT "), Line("CLIENTE_, NOMBRE, NOMCOMERCIAL, VENDEDOR_CLI, RUTA_ "),
            Line("FROM CLIENTE "), Contains("WHERE ", "CLIENTE_"), Contains("OR ", "NOMBRE"),
            Contains("OR ", "NOMCOMERCIAL")});

// Same shape for articles: code, name or alias; TARIFA1 is answered as the float "tarifa".
const Query kArticleSearch =
    Select({Line("SELECT "), Line("ARTICULO_, NOMBRE, ARTALIAS, FAMILIA_, SUBFAMILIA_, TARIFA1 "),
            Line("FROM ARTICULO "), Contains("WHERE ", "ARTICULO_"), Contains("OR ", "NOMBRE"),
            Contains("OR ", "ARTALIAS")});

// Only "true" (exactly) names an article by its alias.
AnswerField ArticleName() {
  return FromRow("nombre", {"NOMBRE", "ARTALIAS"},
                 [](const fb::Statement& row, const Options& values) -> Answer {
                   // AI defaults to "false" in the key list, so a request without AI gets NOMBRE;
                   // both columns are declared so that either can be read for each row.
                   return row.Field(values.Text("AI") == "true" ? "ARTALIAS" : "NOMBRE").AsString();
                 },
                 {"AI"});
}

// The code arrives as text and is read as an integer when it is bound.
ParamSource CustomerCode() {
  // Used by GetCliente, whose single Rows step keeps only the first row and answers CLIENTE_ as
  // text, while GetBuscar answers it as an integer.
  return {{"ID"},
          [](const Options& values) -> ParamValue { return rtl::StrToInt(values.Text("ID")); }};
}

}  // namespace

// The search text is cleaned with the rest of the request, then upper-cased and bound. Only
// "CLIENTE" and "ARTICULO" (exactly) name what to search; any other GR is refused.
const DataMethod kGetBuscar =
    DataMethod("GetBuscar")
        .Keys({TextKey("GR").Required("Debe especificar tipo de objeto a buscar"), TextKey("CA"),
               TextKey("AI", "false")})
        .Answer({When(Not(AnyOf(kCustomers, kArticles)),
                      {Fail("Tipo de objeto a buscar no válido (se admite: CLIENTE, ARTICULO)")}),
                 Derived("BUSCADO", ValueKind::String, {"CA"},
                         [](const Options& values, const FailureLog&) -> OptionValue {
                           // Runs after the GR check and before either query, since both queries
                           // bind BUSCADO.
                           return rtl::ToUpperAscii(values.Text("CA"));
                         }),
                 When(kCustomers,
                      {Rows("DATA", kCustomerSearch,
                            {AsInteger("cliente", "CLIENTE_"), AsString("nombre", "NOMBRE"),
                             AsString("nom_comercial", "NOMCOMERCIAL"),
                             AsString("vendedor", "VENDEDOR_CLI"), AsString("ruta", "RUTA_")})}),
                 When(kArticles,
                      {Rows("DATA", kArticleSearch,
                            {AsString("codigo", "ARTICULO_"), ArticleName(),
                             AsString("familia", "FAMILIA_"), AsString("subfamilia", "SUBFAMILIA_"),
                             AsFloat("tarifa", "TARIFA1")})})})
        .SuccessLog("GetBuscar ", Opt("GR"), " ", Opt("BUSCADO"))
        .ErrorLog(ErrorRecord::WriteLogBD);

// "DATA" holds the customer, or nothing when no customer has the code.
const DataMethod kGetCliente =
    DataMethod("GetCliente")
        .Keys({TextKey("ID", "0").Required("Debe especificar un id")})
        .Answer({Rows("DATA",
                      Select({Line("SELECT C.CLIENTE_, C.FECHAALTA, C.NOMBRE, C.APELLIDO1, "
                                   "C.APELLIDO2, C.NIF, "),
                              Line("C.DIRECCION, C.POBLACION, C.PROVINCIA, C.CPOSTAL, C.PAIS, "
                                   "C.DTO, C.SALDO, C.IMPRIESGO, "),
                              Line("C.TARIFA, C.EMAIL, C.NOMCOMERCIAL, C.TLFFIJO, C.TLFMOVIL, "
                                   "C.OBSERVACIONES, "),
                              Line("C.INCREMENTO, C.RECFINANCIERO, C.PORRETENCION, C.EXENTOIVA, "
                                   "C.ORDENRUTA, C.CONRECARGO,"),
                              Line("C.FORMAPAGO_, C.VENDEDOR_CLI, C.RUTA_, C.PAIS_, C.PROVINCIA_ "),
                              Line("FROM CLIENTE C "),
                              Line("WHERE C.CLIENTE_ = :ID ").Bind("ID", CustomerCode())}),
                      {AsString("cliente", "CLIENTE_"),
                       AsDateText("fecha_alta", "FECHAALTA").Guarded(),
                       AsString("nombre", "NOMBRE"),
                       AsString("apellido1", "APELLIDO1"),
                       AsString("apellido2", "APELLIDO2"),
                       AsString("nif", "NIF"),
                       AsString("direccion", "DIRECCION"),
                       AsString("poblacion", "POBLACION"),
                       AsString("provincia", "PROVINCIA"),
                       AsString("cpostal", "CPOSTAL"),
                       AsString("pais", "PAIS"),
                       AsFloat("dto", "DTO"),
                       AsFloat("saldo", "SALDO"),
                       AsString("email", "EMAIL"),
                       AsString("nom_comercial", "NOMCOMERCIAL"),
                       AsString("tlffijo", "TLFFIJO"),
                       AsString("tlfmovil", "TLFMOVIL"),
                       AsString("observaciones", "OBSERVACIONES"),
                       AsInteger("formapago", "FORMAPAGO_"),
                       AsString("vendedor", "VENDEDOR_CLI"),
                       AsString("ruta", "RUTA_"),
                       AsFloat("imp_riesgo", "IMPRIESGO"),
                       AsString("tarifa", "TARIFA"),
                       AsFloat("incremento", "INCREMENTO"),
                       AsFloat("rec_financiero", "RECFINANCIERO"),
                       AsFloat("por_retencion", "PORRETENCION"),
                       AsString("exento_iva", "EXENTOIVA"),
                       AsString("con_recargo", "CONRECARGO"),
                       AsString("orden_ruta", "ORDENRUTA")})
                     .FirstRowOnly()})
        .SuccessLog("GetCliente: ", Opt("ID"))
        .ErrorLog(ErrorRecord::WriteLogBD, "GetCliente:");

}  // namespace ovisto
