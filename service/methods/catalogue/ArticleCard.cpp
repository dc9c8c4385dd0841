/*
 * Builds the card of one article, looked up by the code in ID. A header row is read first, and
 * some of its values (the sale tax, three tariff prices and the stock flag) are carried forward as
 * named values. Those values feed the fixed tariffs, the condition for the stock part, and the
 * steps that follow. Those steps add the tariff-table prices, the last entry and exit dates, the
 * last sale and purchase prices, summed sale and purchase quantities and amounts with their
 * average prices, stock per warehouse and breakdown, and the pack components. BreakdownDescription
 * turns the comma-joined property lists of a stock row into readable text.
 */
#include "service/methods/catalogue/ArticleCard.h"

#include <utility>

namespace ovisto {
namespace {

// Every date on the card is shown with this pattern.
constexpr const char* kDayPattern = "dd/mm/yyyy";

// Values of the header row that the later statements and keys read.
constexpr const char* kSaleTax = "IVA_VENTA";
constexpr const char* kTariff1 = "TARIFA_1";
constexpr const char* kTariff2 = "TARIFA_2";
constexpr const char* kTariff3 = "TARIFA_3";
// Read by the stock condition: only the text "S" brings the stock part into the card.
constexpr const char* kAffectsStock = "AFECTA_STOCK_ART";
// Sums of the sale and purchase lines.
constexpr const char* kSaleQuantity = "CANTIDAD_VENTA";
constexpr const char* kSaleAmount = "IMPORTE_VENTA";
constexpr const char* kPurchaseQuantity = "CANTIDAD_COMPRA";
constexpr const char* kPurchaseAmount = "IMPORTE_COMPRA";

// A line that names the article's parameter `name`, bound to the code asked for.
StatementLine ArticleLine(std::string text, std::string name) {
  // Each call binds its own parameter name to the same requested code. That is how kLastExit can
  // use ART1_, ART2_ and ART3_ while kLastSale repeats ARTICULO_ three times.
  return Line(std::move(text)).Bind(std::move(name), TextOf("ID"));
}

// All joins are LEFT joins, so an article with no tax, rate, brand, family or subfamily still
// yields its header row, just with NULL in those columns.
const Query kHeader = Select({
    Line("SELECT A.ARTICULO_, A.NOMBRE, A.FAMILIA_, A.SUBFAMILIA_, "),
    Line("A.MAGNITUD_, A.FACTOR, A.PORDTO_MAXIMO, "),
    Line("A.COSTE_BRUTO, A.PESO, A.LITROS, A.FECHAALTA, A.FECHABAJA, "),
    Line("A.MARCA_, A.TASA_INC, A.TEXTO, A.TEXTOAMPLIADO, "),
    Line("IV.IVA, IV.REC, IC.IVA AS IVA_COMPRA, IC.REC AS REC_COMPRA, "),
    Line("T.NOMBRE_TASA, T.IMPORTE_TASA, T.PORCENTAJE_TASA, "),
    Line("A.TARIFA1, A.TARIFA2, A.TARIFA3, "),
    Line("A.AFECTA_STOCK, "),
    Line("M.MARCA AS MAR_MARCA, "),
    Line("F.NOMBRE AS FAM_NOMBRE, "),
    Line("S.NOMBRE AS SUBFAM_NOMBRE "),
    Line("FROM ARTICULO A "),
    Line("LEFT JOIN IVA IV ON A.IVA_=IV.IVA_ "),
    Line("LEFT JOIN IVA IC ON A.IVACOMPRA_=IC.IVA_ "),
    Line("LEFT JOIN TASAS T ON A.TASA_=T.TASA_ "),
    Line("LEFT JOIN MARCA M ON M.MARCA_=A.MARCA_ "),
    Line("LEFT JOIN FAMILIA F ON F.FAMILIA_=A.FAMILIA_ "),
    Line("LEFT JOIN SUBFAMILIA S ON S.SUBFAMILIA_=A.SUBFAMILIA_ "),
    ArticleLine("WHERE A.ARTICULO_ = :ID ", "ID"),
});

// The card's header keys, one per selected column. The two date fields are guarded, and
// afecta_stock keeps the raw flag text.
const std::vector<AnswerField> kHeaderFields = {
    AsString("codigo", "ARTICULO_"),
    AsString("nombre", "NOMBRE"),
    AsString("familia", "FAM_NOMBRE"),
    AsString("subfamilia", "SUBFAM_NOMBRE"),
    AsString("magnitud", "MAGNITUD_"),
    AsFloat("factor", "FACTOR"),
    AsFloat("dto_max", "PORDTO_MAXIMO"),
    AsFloat("coste", "COSTE_BRUTO"),
    AsFloat("peso", "PESO"),
    AsFloat("litros", "LITROS"),
    AsDateText("fecha_alta", "FECHAALTA", kDayPattern).Guarded(),
    AsDateText("fecha_baja", "FECHABAJA", kDayPattern).Guarded(),
    AsString("marca", "MAR_MARCA"),
    AsString("observaciones", "TEXTO"),
    AsString("texto_ampliado", "TEXTOAMPLIADO"),
    AsFloat("iva", "IVA"),
    AsFloat("rec", "REC"),
    AsFloat("iva_compra", "IVA_COMPRA"),
    AsFloat("rec_compra", "REC_COMPRA"),
    AsString("tasa_nombre", "NOMBRE_TASA"),
    AsFloat("tasa_imp", "IMPORTE_TASA"),
    AsFloat("tasa_por", "PORCENTAJE_TASA"),
    AsString("tasa_inc", "TASA_INC"),
    AsString("afecta_stock", "AFECTA_STOCK"),
};

// A tariff's prices: one entry, not broken down.
Answer Prices(double price) {
  return Answer::array({{{"desglose", "0"}, {"precio", price}}});
}

// A tariff entry is its name paired with a price array that holds one element.
Answer Tariff(const char* name, double price) {
  return {{"tarifa", name}, {"precios", Prices(price)}};
}

// The tariff-1 price without the sale tax. A rate of -100 % has no such price: 0.
double BaseOf(double price, double taxRate) {
  // The divisor is 1 plus the rate as a fraction. For example, price 121 at rate 21 gives 121 /
  // 1.21 = 100, and rate -100 gives a divisor of 0, which answers 0.
  const double divisor = 1 + taxRate / 100;
  return divisor == 0 ? 0 : price / divisor;
}

// The three tariffs of the article itself; the tariff tables' lines are appended after them.
Answer FixedTariffs(const Options& values) {
  Answer tariffs = Answer::array();
  tariffs.push_back(Tariff("Tarifa 1", values.Float(kTariff1)));
  // back() is Tarifa 1 just pushed, and [0] is its only price. Only this tariff gets the "base"
  // entry, while tariffs 2 and 3 keep just desglose and precio.
  tariffs.back()["precios"][0]["base"] = BaseOf(values.Float(kTariff1), values.Float(kSaleTax));
  tariffs.push_back(Tariff("Tarifa 2", values.Float(kTariff2)));
  tariffs.push_back(Tariff("Tarifa 3", values.Float(kTariff3)));
  return tariffs;
}

// One row per tariff-table line that prices the article. The description can be NULL, since the
// join is a LEFT join.
const Query kTariffLines = Select({
    Line("SELECT TA.DESCTARIFART, T.PTV "),
    Line("FROM TARIFARTLIN T "),
    Line("LEFT JOIN TARIFARTICULO TA ON TA.TARIFART_=T.TARIFART_ "),
    ArticleLine("WHERE T.ARTICULO_ = :ID ", "ID"),
});

// MAX over entry lines of type 10. With no such line, SQL's MAX returns one row holding NULL.
const Query kLastEntry = Select({
    Line("SELECT MAX(FECHA) AS ULTFECHA"),
    Line("FROM LINEAENTRADA LE JOIN ENTRADAALMACEN EA ON LE.TIPO_=EA.TIPO_ AND "
         "LE.SERIE_=EA.SERIE_ AND LE.NUMERO_=EA.NUMEROENTRADA_"),
    ArticleLine("WHERE LE.TIPO_=10 AND LE.ARTICULO_=:ART_", "ART_"),
});

// Gathers dates from three sources: exits of type 10 (cast to a day), invoices and tickets (their
// opening date). Ordering by the first column descending puts the latest date first across all
// three.
const Query kLastExit = Select({
    Line("SELECT CAST(S.FECHA AS DATE) AS ULTFECHA"),
    Line("FROM SALIDAALMACEN S JOIN LINEASALIDA LS ON (LS.TIPO_=S.TIPO_ AND LS.SERIE_=S.SERIE_ "
         "AND LS.NUMERO_=S.NUMEROSALIDA_)"),
    ArticleLine("WHERE S.TIPO_=10 AND LS.ARTICULO_=:ART1_", "ART1_"),
    Line("UNION ALL"),
    Line("SELECT F.FECHA_APERTURA"),
    Line("FROM FACTURA F"),
    Line("JOIN LINEAFACTURA LF ON (F.FACTURA_=LF.FACTURA_ AND LF.SERIE_=F.SERIE_)"),
    ArticleLine("WHERE LF.ARTICULO_=:ART2_", "ART2_"),
    Line("UNION ALL"),
    Line("SELECT T.FECHA_APERTURA"),
    Line("FROM TICKET T JOIN LINEAVENTA LT ON (LT.TICKET_=T.TICKET_ AND LT.SERIE_=T.SERIE_)"),
    ArticleLine("WHERE LT.ARTICULO_=:ART3_", "ART3_"),
    Line("ORDER BY 1 DESC"),
});

// Sale lines from the same three sources, with the latest HORA first across them.
const Query kLastSale = Select({
    Line("SELECT L.HORA, L.PRECIO"),
    Line("FROM LINEASALIDA L"),
    ArticleLine("WHERE L.TIPO_=10 AND L.ARTICULO_=:ARTICULO_", "ARTICULO_"),
    Line("UNION ALL"),
    Line("SELECT LV.HORA, LV.PRECIO"),
    Line("FROM LINEAVENTA LV"),
    ArticleLine("WHERE LV.ARTICULO_=:ARTICULO_", "ARTICULO_"),
    Line("UNION ALL"),
    Line("SELECT LF.HORA, LF.PRECIO"),
    Line("FROM LINEAFACTURA LF"),
    ArticleLine("WHERE LF.ARTICULO_=:ARTICULO_", "ARTICULO_"),
    Line("ORDER BY 1 DESC"),
});

// The net unit price after the line discount, e.g. PRECIO 10 with DTO 20 gives 10 - 2 = 8. Lines
// with the same HORA fall back to the higher line number.
const Query kLastPurchase = Select({
    Line("SELECT (L.PRECIO-(L.PRECIO*DTO/100)) AS UPC"),
    Line("FROM LINEAENTRADA L"),
    ArticleLine("WHERE L.TIPO_=10 AND L.ARTICULO_=:ARTICULO_", "ARTICULO_"),
    Line("ORDER BY L.HORA DESC, L.NUM_LIN DESC"),
});

// One sum per source of sale lines (exits of type 10, tickets, invoices); `sum` writes the
// summed expression for a table's alias.
Query SaleSums(std::string (*sum)(const std::string& alias), const std::string& column) {
  // Returns three rows, one SUM per source; a source without lines gives NULL. The rows are then
  // summed into one value. For example, with Amount the ticket part reads
  // SUM(LV.PRECIO*LV.CANTIDAD).
  return Select({
      Line("SELECT SUM(" + sum("L") + ") AS " + column),
      Line("FROM LINEASALIDA L"),
      ArticleLine("WHERE L.TIPO_=10 AND L.ARTICULO_=:ARTICULO_", "ARTICULO_"),
      Line("UNION ALL"),
      Line("SELECT SUM(" + sum("LV") + ") AS " + column),
      Line("FROM LINEAVENTA LV"),
      ArticleLine("WHERE LV.ARTICULO_=:ARTICULO_", "ARTICULO_"),
      Line("UNION ALL"),
      Line("SELECT SUM(" + sum("LF") + ") AS " + column),
      Line("FROM LINEAFACTURA LF"),
      ArticleLine("WHERE LF.ARTICULO_=:ARTICULO_", "ARTICULO_"),
  });
}

std::string Quantity(const std::string& alias) {
  return alias + ".CANTIDAD";
}
// Writes the line amount for an alias, e.g. "LF" gives "LF.PRECIO*LF.CANTIDAD".
std::string Amount(const std::string& alias) {
  return alias + ".PRECIO*" + alias + ".CANTIDAD";
}

// One sum over the entry lines of type 10.
Query PurchaseSum(const std::string& sum, const std::string& column) {
  // Reads a single source, so one row holds the whole sum. The amount passed in for it nets the
  // discount the same way kLastPurchase does.
  return Select({
      Line("SELECT SUM(" + sum + ") AS " + column),
      Line("FROM LINEAENTRADA L"),
      ArticleLine("WHERE L.TIPO_=10 AND L.ARTICULO_=:ARTICULO_", "ARTICULO_"),
  });
}

// Amount over quantity; 0 when either is 0.
AnswerPart AveragePrice(std::string key, const char* amount, const char* quantity) {
  // Lists both sums it depends on. For example, amount 50 over quantity 4 gives 12.5, while a
  // quantity of 0 gives 0 instead of dividing.
  return Computed(std::move(key), {amount, quantity}, [amount, quantity](const Options& values) {
    const double total = values.Float(amount);
    const double count = values.Float(quantity);
    return Answer(total != 0 && count != 0 ? total / count : 0.0);
  });
}

// LIST joins the property names and the value descriptions of each breakdown into comma-separated
// text, which BreakdownDescription later splits. Rows are ordered by warehouse and then breakdown,
// so each warehouse's rows come out together.
const Query kStock = Select({
    Line("SELECT AA.ALMACEN_ AS ALMACEN, A.NOMBRE AS NOMBRE, AA.STOCK AS STOCK, AA.EXMAX AS EXMAX, "
         "AA.EXMIN AS EXMIN, "),
    Line("DA.DESGLOSE_ AS DESGLOSE, DA.STOCK AS DESG_STOCK, DA.EXMAX AS DESG_EXMAX, DA.EXMIN AS "
         "DESG_EXMIN, "),
    Line("LIST(P.NOMBRE) AS PROPIEDADES, LIST(VP.DESCRIPCION) AS VALORES "),
    Line("FROM ARTALMACEN AA "),
    Line("LEFT JOIN ALMACEN A ON A.ALMACEN_=AA.ALMACEN_ "),
    Line("LEFT JOIN DESG_ALMACEN DA ON AA.ARTICULO_=DA.ARTICULO_ AND AA.ALMACEN_=DA.ALMACEN_ "),
    Line("LEFT JOIN DESG_PROP_VAL DPV ON (DA.DESGLOSE_=DPV.DESGLOSE_ AND DA.ARTICULO_ = "
         "DPV.ARTICULO_) "),
    Line("LEFT JOIN PROPIEDAD P ON DPV.PROPIEDAD_=P.PROPIEDAD_ "),
    Line("LEFT JOIN VALOR_PROP VP ON VP.PROPIEDAD_=P.PROPIEDAD_ AND VP.VALOR=DPV.VALOR_ "),
    ArticleLine("WHERE AA.ARTICULO_=:ID ", "ID"),
    Line("GROUP BY AA.ALMACEN_, A.NOMBRE, AA.STOCK , AA.EXMAX, AA.EXMIN , DA.DESGLOSE_, DA.STOCK, "
         "DA.EXMAX, DA.EXMIN "),
    Line("ORDER BY AA.ALMACEN_, DA.DESGLOSE_ ASC "),
});

// One object per warehouse: its total first, then one entry per breakdown (a warehouse without
// breakdowns has one row whose DESGLOSE is NULL).
const Grouping kStockPerWarehouse{
    "ALMACEN",
    {FromRow("almacen", {"ALMACEN", "NOMBRE"},
             [](const fb::Statement& row, const Options&) {
               // The label joins code and name, e.g. warehouse 3 named Central reads "3 -
               // Central".
               return Answer(row.Field("ALMACEN").AsString() + " - " +
                             row.Field("NOMBRE").AsString());
             })},
    "stocks",
    {Constant("desglose", "0"), AsFloat("stock_actual", "STOCK"), AsFloat("stock_maximo", "EXMAX"),
     AsFloat("stock_minimo", "EXMIN")},
    {FromRow("descripcion", {"PROPIEDADES", "VALORES"},
             [](const fb::Statement& row, const Options&) {
               return Answer(BreakdownDescription(row.Field("PROPIEDADES").AsString(),
                                                  row.Field("VALORES").AsString()));
             }),
     AsInteger("desglose", "DESGLOSE"), AsFloat("stock_actual", "DESG_STOCK"),
     AsFloat("stock_maximo", "DESG_EXMAX"), AsFloat("stock_minimo", "DESG_EXMIN")},
    ColumnNotNull("DESGLOSE"),
};

// The components listed under the requested article as their pack, each with its factor. The
// statement runs twice: once to mark es_pack and once to list the components.
const Query kPack = Select({
    Line("SELECT AP.ARTICULO_ AS ARTICULO_, A.NOMBRE AS NOMBRE, AP.FACTOR AS FACTOR "),
    Line("FROM ARTPACK AP "),
    Line("LEFT JOIN ARTICULO A ON A.ARTICULO_=AP.ARTICULO_ "),
    ArticleLine("WHERE PACK_= :ID ", "ID"),
});

// Parts of the list joined by "," (n commas, n + 1 parts; no part in the empty text).
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // When no comma is left, comma - start is huge and substr stops at the text's end, so the last
    // part is the rest of the text. For example, "a,,b" gives "a", "", "b", and "a," gives "a",
    // "".
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

}  // namespace

// Pairs the i-th name with the i-th value as "name value; ". Values beyond the names get an empty
// name, and names beyond the values are dropped.
std::string BreakdownDescription(const std::string& names, const std::string& values) {
  const std::vector<std::string> nameList = SplitList(names);
  const std::vector<std::string> valueList = SplitList(values);
  const auto nameAt = [&](std::size_t i) { return i < nameList.size() ? nameList[i] : ""; };
  std::string text;
  for (std::size_t i = 0; i < valueList.size(); ++i) {
    std::string pair = nameAt(i) + " " + valueList[i] + "; ";
    // Only the first two pairs are reordered, with the name that compares greater (byte by byte)
    // put first. For example, names "Color,Talla" and values "Rojo,XL" read "Talla XL; Color Rojo;
    // ", and so do names "Talla,Color" with values "XL,Rojo". Any later pairs are appended in
    // order.
    if (i == 1 && nameAt(1) > nameAt(0)) {
      text = std::move(pair) + text;
    } else {
      text += pair;
    }
  }
  return text;
}

// The code is read before the session values; every statement binds it, none pastes it. Steps
// after the header run only when the article exists. The pack part is guarded: its failure is
// logged and the card is answered without it.
const DataMethod kGetArticulo =
    DataMethod("GetArticulo")
        .Keys({TextKey("ID", "0").Required("Debe especificar un id")})
        .Answer(
            {Rows("DATA", kHeader, kHeaderFields)
                 .FirstRowOnly()
                 .Carry({FloatValue(kSaleTax, "IVA"), FloatValue(kTariff1, "TARIFA1"),
                         FloatValue(kTariff2, "TARIFA2"), FloatValue(kTariff3, "TARIFA3"),
                         TextValue(kAffectsStock, "AFECTA_STOCK")})
                 .Each({
                     Computed("tarifas", {kTariff1, kTariff2, kTariff3, kSaleTax}, FixedTariffs),
                     Rows("tarifas", kTariffLines,
                          {AsString("tarifa", "DESCTARIFART"),
                           FromRow("precios", {"PTV"},
                                   [](const fb::Statement& row, const Options&) {
                                     // A tariff line without a price shows 0 rather than failing
                                     // the row.
                                     const fb::Field price = row.Field("PTV");
                                     return Prices(price.IsNull() ? 0.0 : price.AsDouble());
                                   })})
                         .AppendToKey(),
                     Value("fecha_ultima_entrada", kLastEntry,
                           AsDateText("fecha_ultima_entrada", "ULTFECHA", kDayPattern).Guarded()),
                     Value("fecha_ultima_salida", kLastExit,
                           AsDateText("fecha_ultima_salida", "ULTFECHA", kDayPattern).Guarded()),
                     Value("precio_ultima_venta", kLastSale,
                           AsFloat("precio_ultima_venta", "PRECIO"))
                         .OnlyWithRow(),
                     Value("precio_ultima_compra", kLastPurchase,
                           AsFloat("precio_ultima_compra", "UPC"))
                         .OnlyWithRow(),
                     Values(SaleSums(Quantity, "CANTIDADTOTAL"),
                            {FloatValue(kSaleQuantity, "CANTIDADTOTAL")})
                         .SummedOverRows(),
                     Values(SaleSums(Amount, "IMPORTETOTAL"),
                            {FloatValue(kSaleAmount, "IMPORTETOTAL")})
                         .SummedOverRows(),
                     AveragePrice("precio_medio_venta", kSaleAmount, kSaleQuantity),
                     Values(PurchaseSum("CANTIDAD", "CANTIDADTOTAL"),
                            {FloatValue(kPurchaseQuantity, "CANTIDADTOTAL")}),
                     Values(PurchaseSum("(L.PRECIO-(L.PRECIO*DTO/100))*CANTIDAD", "IMPORTETOTAL"),
                            {FloatValue(kPurchaseAmount, "IMPORTETOTAL")}),
                     AveragePrice("precio_medio_compra", kPurchaseAmount, kPurchaseQuantity),
                     When(TextIs(kAffectsStock, "S"),
                          {Grouped("stock", kStock, kStockPerWarehouse)}),
                     Guarded("GetPackArticulo",
                             {Value("es_pack", kPack, Constant("es_pack", "S")).OnlyWithRow(),
                              Rows("pack", kPack,
                                   {AsString("articulo", "ARTICULO_"), AsString("nombre", "NOMBRE"),
                                    AsFloat("factor", "FACTOR")})
                                  .OnlyWithRows()}),
                 })})
        .SuccessLog("GetArticulo ", Opt("ID"));

}  // namespace ovisto
