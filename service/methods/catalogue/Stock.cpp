#include "service/methods/catalogue/Stock.h"

#include <initializer_list>

#include "service/methods/common/OptionKeys.h"

namespace ovisto {
namespace {

const OptionTest kAllWarehouses = TextIs("AL", "TODOS");
// "NG" other than "S" drops negative stock; not given it keeps it, as "S" does.
const OptionTest kDropNegatives = Not(TextIs("NG", "S"));
const OptionTest kSearch = TextNotEmpty("TX");

std::vector<StatementLine> Lines(std::initializer_list<std::vector<StatementLine>> groups) {
  std::vector<StatementLine> lines;
  for (const auto& group : groups) lines.insert(lines.end(), group.begin(), group.end());
  return lines;
}

// A code filter: added unless the key holds its "all" word, the code bound.
StatementLine CodeLine(const char* text, const char* key, const char* parameter) {
  return Line(text).When(Not(TextIs(key, "TODAS"))).Bind(parameter, TextOf(key));
}

// Family, subfamily and brand, then the search text anywhere in code, name or alias. The search
// text is bound as a parameter: it is matched, never written into the statement.
const std::vector<StatementLine> kCatalogueFilters = {
    CodeLine("AND (A.FAMILIA_ = :FAMILIA) ", "FA", "FAMILIA"),
    CodeLine("AND (A.SUBFAMILIA_ = :SUBFAMILIA) ", "SF", "SUBFAMILIA"),
    CodeLine("AND (A.MARCA_ = :MARCA) ", "MC", "MARCA"),
    Line("AND ( ").When(kSearch),
    Line("LOWER(A.ARTICULO_) LIKE LOWER('%' || :TEXTO || '%') ")
        .When(kSearch)
        .Bind("TEXTO", TextOf("TX")),
    Line("OR LOWER(A.NOMBRE) LIKE LOWER('%' || :TEXTO || '%') ").When(kSearch),
    Line("OR LOWER(A.ARTALIAS) LIKE LOWER('%' || :TEXTO || '%') ").When(kSearch),
    Line(") ").When(kSearch),
};

const std::vector<StatementLine> kFrom = {
    Line("A.COSTE_BRUTO AS COSTE "),
    Line("FROM ARTALMACEN AA "),
    Line("LEFT JOIN ARTICULO A ON A.ARTICULO_=AA.ARTICULO_ "),
};

const char* const kPerWarehouseColumns =
    "AA.ALMACEN_ AS ALMACEN, AA.STOCK AS STOCK, AA.EXMAX AS EXMAX, AA.EXMIN AS EXMIN, ";

// "AI" "true" answers the alias as the name.
const std::vector<AnswerField> kStockRow = {
    AsString("articulo", "ARTICULO"),
    FromRow("nombre", {"ARTALIAS", "NOMBRE"},
            [](const fb::Statement& row, const Options& values) {
              return Answer(
                  row.Field(values.Text("AI") == "true" ? "ARTALIAS" : "NOMBRE").AsString());
            },
            {"AI"}),
    AsString("alias", "ARTALIAS"),
    AsString("almacen", "ALMACEN"),
    AsFloat("stock_actual", "STOCK"),
    AsFloat("stock_maximo", "EXMAX"),
    AsFloat("stock_minimo", "EXMIN"),
    AsFloat("coste", "COSTE"),
};

OptionKey NegativesKey() {
  return TextKey("NG", "S");
}

}  // namespace

// Over all warehouses ("AL" "TODOS", the preset) the stock is totalled per article. Withdrawn
// articles drop out from their withdrawal date on.
const DataMethod kGetStock =
    DataMethod("GetStock")
        .Keys({NegativesKey(), IntegerKey("CT", 50), PageKey(), SortDirectionKey(),
               TextKey("AI", "false"), TextKey("AL", "TODOS"), TextKey("FA", "TODAS"),
               TextKey("SF", "TODAS"), TextKey("MC", "TODAS"), TextKey("TX")})
        .Statement(Lines({
            {Line("SELECT "),
             Line("A.ARTICULO_ AS ARTICULO, A.NOMBRE AS NOMBRE, A.ARTALIAS AS ARTALIAS, "),
             Line(kPerWarehouseColumns).When(Not(kAllWarehouses)),
             Line("NULL AS ALMACEN, SUM(AA.STOCK) AS STOCK, 0 AS EXMAX, 0 AS EXMIN, ")
                 .When(kAllWarehouses)},
            kFrom,
            {Line("WHERE LEFT(A.ARTICULO_,1) != '^' AND A.AFECTA_STOCK='S' AND (FECHABAJA IS NULL "
                  "OR FECHABAJA>'Now') "),
             Line("AND (AA.STOCK >= 0) ").When(kDropNegatives)},
            kCatalogueFilters,
            {Line("AND (AA.ALMACEN_ = :ALMACEN_) ")
                 .When(Not(kAllWarehouses))
                 .Bind("ALMACEN_", TextOf("AL")),
             Line("GROUP BY ARTICULO, NOMBRE, ARTALIAS, COSTE ").When(kAllWarehouses),
             Line("ORDER BY STOCK ", Opt("O"))},
        }))
        .Counted()
        .Rows(kStockRow)
        .SuccessLog("GetStock ", Opt("AL"))
        .ErrorLog(ErrorRecord::WriteLog);

// Rows stay per warehouse also for "TODOS"; withdrawn articles are listed too.
const DataMethod kGetStockMinimo =
    DataMethod("GetStockMinimo")
        .Keys({NegativesKey(), TextKey("AL", "TODOS").Required("Debe seleccionar un almacén"),
               TextKey("FA", "TODAS"), TextKey("SF", "TODAS"), TextKey("MC", "TODAS"),
               TextKey("AI", "false"), TextKey("TX")})
        .Statement(Lines({
            {Line("SELECT "),
             Line("A.ARTICULO_ AS ARTICULO, A.NOMBRE AS NOMBRE, A.ARTALIAS AS ARTALIAS, "),
             Line(kPerWarehouseColumns)},
            kFrom,
            {Line("WHERE LEFT(A.ARTICULO_,1) != '^' AND A.AFECTA_STOCK='S' "),
             Line("AND (AA.EXMIN>0 AND AA.STOCK<AA.EXMIN) "),
             Line("AND AA.STOCK >= 0 ").When(kDropNegatives),
             Line("AND AA.ALMACEN_ = :ALMACEN_ ")
                 .When(Not(kAllWarehouses))
                 .Bind("ALMACEN_", TextOf("AL"))},
            kCatalogueFilters,
            {Line("ORDER BY STOCK ASC")},
        }))
        .Rows(kStockRow)
        .SuccessLog("GetStockMinimo ", Opt("AL"))
        .ErrorLog(ErrorRecord::WriteLog);

}  // namespace ovisto
